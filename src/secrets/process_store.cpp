#include "secret_store.h"

#include "files/app_folders.h"

#include <mutex>

namespace tl::secrets {

std::expected<SecretStore*, std::string> secret_store()
{
    static std::mutex mutex;
    static std::unique_ptr<SecretStore> store;
    std::lock_guard lock(mutex);
    if (store)
        return store.get();
    if (secret_service_reachable()) {
        store = keyring_store();
        return store.get();
    }
    // The key lives beside the settings and the box beside the data, so a
    // copy of one folder alone opens nothing.
    auto config = app_config_dir();
    if (!config)
        return std::unexpected(config.error());
    auto data = app_data_dir();
    if (!data)
        return std::unexpected(data.error());
    store = sealed_file_store(*config + "/secrets.key", *data + "/secrets.box");
    if (!store)
        return std::unexpected(std::string("the secret store cannot start"));
    return store.get();
}

}
