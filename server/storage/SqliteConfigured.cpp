// The operator's content from the configuration file (banners, notices, leaderboard texts),
// applied at every start so that an edit of the file shows after a restart.
#include "server/storage/SqliteStorage.h"

namespace ludo::server {

Result<void> SqliteStorage::WriteConfiguredContent(const ConfiguredContent& content) {
    LUDO_TRY(db_->Exec("DELETE FROM banners"));
    int sort = 0;
    for (const auto& banner : content.Banners) {
        auto s = db_->Prepare("INSERT INTO banners(id, url, img, sort) VALUES(?, ?, ?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(banner.Id, banner.Url, banner.Img, sort++).Run());
    }
    // The newest active notice is the one shown: the file's last notice.
    LUDO_TRY(db_->Exec("DELETE FROM notices"));
    for (const auto& notice : content.Notices) {
        auto s = db_->Prepare("INSERT INTO notices(msg, active, created_at) VALUES(?, 1, 0)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(notice).Run());
    }
    for (const auto& [key, value] : content.Content) {
        auto s = db_->Prepare("INSERT OR REPLACE INTO content(key, value) VALUES(?, ?)");
        if (!s) return Error{s.error()};
        LUDO_TRY(s->Bind(key, value).Run());
    }
    return {};
}

Result<void> SqliteStorage::ApplyConfiguredContent(const ConfiguredContent& content) {
    std::lock_guard lock(mutex_);
    sqlite::Transaction tx(*db_);
    LUDO_TRY(tx.Began());
    LUDO_TRY(WriteConfiguredContent(content));
    return tx.Commit();
}

}  // namespace ludo::server
