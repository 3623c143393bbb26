#pragma once
// Where paused shelf checks are kept until they are finished or dropped: a settings file of the
// workstation beside the window layouts ("shelf-checks.ini" in the folder of the layouts file,
// or the file VORBEL_SHELF_CHECK_FILE names; set but empty, or with layouts remembered
// nowhere, no check is kept). One check per database, user and shelf: a user may have paused
// checks of several shelves, and two users never see each other's.
//
// The workstation's file rather than a table: the tables belong to the host product, and a
// check is walked with one workstation's scanner. User-interface thread only.

#include "shelf_check.h"

#include <QString>
#include <optional>

namespace vorbel {

class ShelfCheckStore {
public:
    // `database` tells the chain's databases apart (the connection's alias).
    ShelfCheckStore(QString database, QString user);

    // Empty when no check is kept.
    static QString settingsFile();
    bool isAvailable() const { return !settingsFile().isEmpty(); }

    std::optional<SavedCheck> load(const QString &shelfCode) const;
    void save(const SavedCheck &check) const;
    void drop(const QString &shelfCode) const;

    // Whether the check dialog sounds a signal per scan (on unless the user switched it off).
    bool soundOn() const;
    void setSoundOn(bool on) const;

private:
    QString group(const QString &shelfCode) const;

    QString m_database;
    QString m_user;
};

} // namespace vorbel
