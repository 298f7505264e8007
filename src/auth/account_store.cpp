#include "auth/account_store.hpp"

#include <optional>

#include "app/damaged_file.hpp"
#include "app/data_layout.hpp"
#include "auth/random_uuid.hpp"
#include "host/file_io.hpp"
#include "host/stale_temporaries.hpp"
#include "util/utf8.hpp"

namespace hadrel {
namespace {

Expected<AccountStore> fresh_store() {
    auto uuid = new_random_uuid();
    if (!uuid) return std::unexpected(uuid.error());
    AccountStore store{*uuid, {AuthProfile{"Player", *uuid, "local", false}}};
    return store;
}

// What the file holds when it reads; nothing when it must be replaced.
std::optional<StoredAuth> read_stored_auth(const std::filesystem::path& path) {
    auto bytes = host::read_file(path);
    if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
    auto stored = json::read_document<StoredAuth>(*bytes);
    if (!stored) return std::nullopt;
    return std::move(*stored);
}

}  // namespace

Expected<std::filesystem::path> auth_file_path(const AppHandle& app) {
    auto layout = data_layout(app);
    if (!layout) return std::unexpected(layout.error());
    return layout->accounts_file();
}

void remove_stale_account_temporaries(const AppHandle& app) {
    if (auto path = auth_file_path(app)) host::remove_stale_temporaries(*path);
}

Expected<AccountStore> load_account_store(const AppHandle& app, const AccountStoreLock& held) {
    auto path = auth_file_path(app);
    if (!path) return std::unexpected(path.error());
    auto stored = read_stored_auth(*path);
    if (stored) {
        if (auto* store = std::get_if<AccountStore>(&stored->form)) {
            if (!store->accounts.empty()) return std::move(*store);
        } else {
            auto& single = std::get<AuthProfile>(stored->form);
            AccountStore upgraded{single.uuid, {single}};
            if (auto saved = save_account_store(app, upgraded, held); !saved) return std::unexpected(saved.error());
            return upgraded;
        }
    } else if (is_replaceable_entry(*path)) {
        // A file that does not read goes aside before the fresh store takes its place: its
        // accounts (and the uuids that tie players to their worlds) stay recoverable.
        if (auto kept = keep_damaged_copy(app, *path, "auth"); !kept) return std::unexpected(kept.error());
    }
    auto store = fresh_store();
    if (!store) return store;
    if (auto saved = save_account_store(app, *store, held); !saved) return std::unexpected(saved.error());
    return store;
}

Expected<void> save_account_store(const AppHandle& app, const AccountStore& store, const AccountStoreLock&) {
    auto path = auth_file_path(app);
    if (!path) return std::unexpected(path.error());
    if (auto made = host::create_dirs(path->parent_path()); !made) return made;
    // A write cut short must not leave a damaged file: the next load would replace every account.
    return host::write_file_atomic(*path, json::write_pretty(store));
}

AuthProfile active_profile_or_default(const AccountStore& store) {
    for (const auto& account : store.accounts)
        if (account.uuid == store.activeUuid) return account;
    return store.accounts.front();
}

Expected<AuthProfile> auth_active_profile(const AppHandle& app, AccountFile& accounts) {
    const AccountStoreLock held(accounts);
    auto store = load_account_store(app, held);
    if (!store) return std::unexpected(store.error());
    return active_profile_or_default(*store);
}

}  // namespace hadrel
