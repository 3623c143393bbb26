#pragma once
// The back office's own tables that the library reads: the users (table muser) and the
// settings (table Important). Every statement of the host link is here, sent over
// LibraryConnection; errors pass on to the caller.

#include "host_link/system_params.h"

#include <QStringList>

namespace vorbel {

class BackOfficeTables {
public:
    // The user descriptions (userscrip) of table muser, in the order of the user names: the
    // choices of a shelf's person in charge.
    static QStringList userDescriptions();

    // Reads the first row of table Important into `params`, each of the eighteen columns
    // normalised by its kind and stored as soon as it is read: a failing column raises, and
    // it and the columns after it keep their values. A table without rows reads as nulls.
    static void readSystemParams(TSystemParams &params);
};

} // namespace vorbel
