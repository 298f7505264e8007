/*
 * Runs the account commands against the account store file. Each one checks its input before
 * taking the lock, then holds an AccountStoreLock over load, change and save, and copies its
 * result out of the loaded store. The log line is written only after that scope closes, so a
 * failed load or save returns its error with no log line. Two local helpers support this: a name
 * match that ignores ASCII case, and a uuid lookup that points into the loaded store.
 */
#include "auth/account_operations.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "app/log.hpp"
#include "auth/nickname.hpp"
#include "auth/random_uuid.hpp"

namespace hadrel {
namespace {

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    // Only ASCII A–Z are folded, so "Steve" matches "sTEVE", while every other byte, including
    // each byte of a multibyte UTF-8 letter, must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
               return lower(x) == lower(y);
           });
}

// The pointer goes into store.accounts and stays valid only while that vector is unchanged; when
// uuids repeat, the first match is given.
AuthProfile* find_account(AccountStore& store, std::string_view uuid) {
    for (auto& account : store.accounts)
        if (account.uuid == uuid) return &account;
    return nullptr;
}

}  // namespace

Expected<std::vector<AuthProfile>> auth_list_accounts(const AppHandle& app, AccountFile& accounts) {
    const AccountStoreLock held(accounts);
    auto store = load_account_store(app, held);
    if (!store) return std::unexpected(store.error());
    return std::move(store->accounts);
}

Expected<AuthProfile> auth_add_account(const AppHandle& app, AccountFile& accounts, std::string_view username) {
    // A bad name fails here, before the lock, without reading the file; *name is the validated
    // form, and it is both compared and stored.
    auto name = validate_nickname(username);
    if (!name) return std::unexpected(name.error());
    AuthProfile added;
    {
        const AccountStoreLock held(accounts);
        auto store = load_account_store(app, held);
        if (!store) return std::unexpected(store.error());
        for (const auto& account : store->accounts)
            if (same_ignoring_ascii_case(account.username, *name))
                return std::unexpected(
                    new_launcher_error(ErrorCode::duplicate_nickname, "Аккаунт с таким ником уже есть"));
        // The uuid is drawn only once the duplicate check has passed; if it fails, nothing has
        // been saved.
        auto uuid = new_random_uuid();
        if (!uuid) return std::unexpected(uuid.error());
        added = AuthProfile{*name, *uuid, "local", false};
        store->accounts.push_back(added);
        store->activeUuid = added.uuid;
        // If the save fails, the error goes back with no log line, and the in-memory change is
        // discarded along with the store.
        if (auto saved = save_account_store(app, *store, held); !saved) return std::unexpected(saved.error());
    }
    emit_game_log(app, LogLevel::info, "auth", fmt::format("Добавлен аккаунт: {}", added.username));
    return added;
}

Expected<AuthProfile> auth_rename_active(const AppHandle& app, AccountFile& accounts, std::string_view username) {
    auto name = validate_nickname(username);
    if (!name) return std::unexpected(name.error());
    std::string old_name;
    AuthProfile renamed;
    {
        const AccountStoreLock held(accounts);
        auto store = load_account_store(app, held);
        if (!store) return std::unexpected(store.error());
        AuthProfile* active = find_account(*store, store->activeUuid);
        // A loaded store always holds at least one account, so the fallback always has a first
        // account to give; nothing is saved on this path.
        if (!active) return active_profile_or_default(*store);
        // The old name is kept for the log line after the lock is gone.
        old_name = std::exchange(active->username, *name);
        renamed = *active;
        if (auto saved = save_account_store(app, *store, held); !saved) return std::unexpected(saved.error());
    }
    emit_game_log(app, LogLevel::info, "auth", fmt::format("Ник изменён: {} → {}", old_name, renamed.username));
    return renamed;
}

Expected<AuthProfile> auth_select_account(const AppHandle& app, AccountFile& accounts, std::string_view uuid) {
    AuthProfile selected;
    {
        const AccountStoreLock held(accounts);
        auto store = load_account_store(app, held);
        if (!store) return std::unexpected(store.error());
        const AuthProfile* found = find_account(*store, uuid);
        if (!found) return std::unexpected(new_launcher_error(ErrorCode::account_not_found, "Аккаунт не найден"));
        selected = *found;
        store->activeUuid = selected.uuid;
        if (auto saved = save_account_store(app, *store, held); !saved) return std::unexpected(saved.error());
    }
    emit_game_log(app, LogLevel::info, "auth", fmt::format("Активный аккаунт: {}", selected.username));
    return selected;
}

Expected<std::vector<AuthProfile>> auth_remove_account(const AppHandle& app, AccountFile& accounts, std::string_view uuid) {
    std::vector<AuthProfile> remaining;
    {
        const AccountStoreLock held(accounts);
        auto store = load_account_store(app, held);
        if (!store) return std::unexpected(store.error());
        // The check runs before the erase: with two accounts and a uuid that matches neither,
        // nothing is removed, yet the store is saved and the removal is still logged.
        if (store->accounts.size() < 2)
            return std::unexpected(new_launcher_error(ErrorCode::last_account, "Нельзя удалить последний аккаунт"));
        std::erase_if(store->accounts, [&](const AuthProfile& account) { return account.uuid == uuid; });
        // With every account gone (a hand-edited file whose accounts share this uuid) activeUuid
        // stays; the next load makes a fresh store.
        if (store->activeUuid == uuid && !store->accounts.empty()) store->activeUuid = store->accounts.front().uuid;
        if (auto saved = save_account_store(app, *store, held); !saved) return std::unexpected(saved.error());
        // The accounts are moved out only after the save, which still reads them from store.
        remaining = std::move(store->accounts);
    }
    emit_game_log(app, LogLevel::warn, "auth", "Аккаунт удалён");
    return remaining;
}

}  // namespace hadrel
