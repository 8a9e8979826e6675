// zentrovale-server: the game's reference backend on its own.
//   zentrovale-server --store sqlite:PATH|redis:SOCKET_OR_HOST:PORT [--host H] [--port N] [--config FILE]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/Backend.h"

static Backend* running = nullptr;

static void OnSignal(int) {
    if (running) running->Stop();
}

int main(int argc, char** argv) {
    std::string storeSpec, host = "127.0.0.1", configPath;
    int port = 8080;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "zentrovale-server: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--store") storeSpec = value();
        else if (a == "--host") host = value();
        else if (a == "--port") port = std::atoi(value().c_str());
        else if (a == "--config") configPath = value();
        else {
            std::fprintf(stderr,
                         "usage: zentrovale-server --store sqlite:PATH|redis:SOCKET_OR_HOST:PORT [--host H] [--port N] "
                         "[--config FILE]\n");
            return 2;
        }
    }
    if (storeSpec.empty() || port < 0 || port > 65535) {
        std::fprintf(stderr, "zentrovale-server: --store is required and --port must be 0..65535\n");
        return 2;
    }
    BackendConfig config;
    std::string error;
    if (!configPath.empty() && !config.Load(configPath, error)) {
        std::fprintf(stderr, "zentrovale-server: %s\n", error.c_str());
        return 2;
    }
    std::unique_ptr<Store> store = OpenStore(storeSpec, error);
    if (!store) {
        std::fprintf(stderr, "zentrovale-server: %s\n", error.c_str());
        return 1;
    }
    Backend backend(std::move(store), config);
    running = &backend;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int bound = backend.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "zentrovale-server: cannot listen on %s:%d\n", host.c_str(), port);
        return 1;
    }
    std::printf("zentrovale-server: listening on http://%s:%d/\n", host.c_str(), bound);
    std::fflush(stdout);
    while (backend.Port() >= 0 && running) {
        pause();  // until a signal stops it
        break;
    }
    backend.Stop();
    return 0;
}
