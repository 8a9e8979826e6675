#include "server/Store.h"

#include "server/RedisStore.h"
#include "server/SqliteStore.h"

std::unique_ptr<Store> OpenStore(const std::string& spec, std::string& error) {
    if (spec.rfind("sqlite:", 0) == 0 && spec.size() > 7) return SqliteStore::Open(spec.substr(7), error);
    if (spec.rfind("redis:", 0) == 0 && spec.size() > 6) return RedisStore::Open(spec.substr(6), error);
    error = "a store is sqlite:PATH or redis:SOCKET_OR_HOST:PORT, not '" + spec + "'";
    return nullptr;
}
