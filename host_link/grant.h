#pragma once
// The rights record as the library keeps it.

#include "host_link/vorbel.h"

namespace vorbel {

// A right is granted exactly when its flag has the length 1 and the character 'Y'.
inline bool Granted(const TRightFlag &flag)
{
    return flag.length == 1 && flag.letter == 'Y';
}

// A copy of the host's record that holds its own reference to the GrantText text.
class GrantCopy {
public:
    GrantCopy();
    explicit GrantCopy(const TGrantCtrl &record);
    GrantCopy(const GrantCopy &other);
    GrantCopy &operator=(const GrantCopy &other);
    ~GrantCopy();

    const TGrantCtrl &record() const { return m_record; }
    bool addRight() const { return Granted(m_record.AddRight); }
    bool editRight() const { return Granted(m_record.EditRight); }
    bool deleteRight() const { return Granted(m_record.DeleteRight); }

private:
    TGrantCtrl m_record;
};

} // namespace vorbel
