/*
 * Turns an address into an opened store: the prefix picks SQLite or Redis, the rest goes to its
 * Open, and failure returns null with error set.
 */
#include "server/Store.h"

#include "server/RedisStore.h"
#include "server/SqliteStore.h"

std::unique_ptr<Store> OpenStore(const std::string& address, std::string& error) {
    if (address.rfind("sqlite:", 0) == 0 && address.size() > 7) return SqliteStore::Open(address.substr(7), error);
    if (address.rfind("redis:", 0) == 0 && address.size() > 6) return RedisStore::Open(address.substr(6), error);
    error = "a store is sqlite:PATH or redis:SOCKET_OR_HOST:PORT, not '" + address + "'";
    return nullptr;
}
