// zentrovale-server: the game's reference backend on its own.
//   zentrovale-server --store sqlite:PATH|redis:SOCKET_OR_HOST:PORT [--host H] [--port N] [--config FILE]
//                     [--outbox FILE] [--tls-cert PEM --tls-key PEM]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "server/Backend.h"

// Reads its options, opens the store, starts one Backend and sleeps until SIGINT or SIGTERM. The
// signal handler can only reach the backend through this file-wide pointer, so main sets it before
// installing the handlers. Exit code 2 means bad usage or a config that did not load, 1 a store or
// port that could not be opened.
static Backend* running = nullptr;

static void OnSignal(int) {
    if (running) running->Stop();
}

int main(int argc, char** argv) {
    std::string storeSpec, host = "127.0.0.1", configPath, outbox, cert, key;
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
        else if (a == "--outbox") outbox = value();
        else if (a == "--tls-cert") cert = value();
        else if (a == "--tls-key") key = value();
        else {
            std::fprintf(stderr,
                         "usage: zentrovale-server --store sqlite:PATH|redis:SOCKET_OR_HOST:PORT [--host H] [--port N] "
                         "[--config FILE] [--outbox FILE] [--tls-cert PEM --tls-key PEM]\n");
            return 2;
        }
    }
    // Port 0 is allowed: the system then picks a free one, and the line printed at start names the
    // port really bound.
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
    // Applied after Load, so the command line overrides the file; an option not given leaves the
    // file's value in place.
    if (!outbox.empty()) config.outbox = outbox;
    if (!cert.empty()) config.tlsCertificate = cert;
    if (!key.empty()) config.tlsKey = key;
    if (config.outbox.empty()) {
        std::fprintf(stderr, "zentrovale-server: no --outbox: phone verification codes are not delivered\n");
    }
    std::unique_ptr<Store> store = OpenStore(storeSpec, error);
    if (!store) {
        std::fprintf(stderr, "zentrovale-server: %s\n", error.c_str());
        return 1;
    }
    // The store now belongs to the backend, and the local pointer is null from here on.
    Backend backend(std::move(store), config);
    running = &backend;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    int bound = backend.Start(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "zentrovale-server: cannot listen on %s:%d%s\n", host.c_str(), port,
                     config.tlsCertificate.empty() ? "" : " (or the certificate and key cannot be read)");
        return 1;
    }
    std::printf("zentrovale-server: listening on %s://%s:%d/\n", config.tlsCertificate.empty() ? "http" : "https",
                host.c_str(), bound);
    // A program reading this output through a pipe gets the address at once instead of when the
    // buffer fills.
    std::fflush(stdout);
    while (backend.Port() >= 0 && running) {
        // pause returns once a handled signal has come in, and the break then leaves the loop.
        pause();  // until a signal stops it
        break;
    }
    backend.Stop();
    return 0;
}
