/*
 * Pairs one addRef per copied rights record with one release, so each copy holds its own reference
 * to the text.
 */
#include "grant.h"

#include "platform/counted_text.h"

#include <cstring>

namespace vorbel {

GrantCopy::GrantCopy()
{
    // Zeroed flags have length 0, which Granted denies, and handle 0 is the empty text.
    std::memset(&m_record, 0, sizeof m_record);
}

GrantCopy::GrantCopy(const TGrantCtrl &record) : m_record(record)
{
    plat::text::addRef(m_record.GrantText);
}

GrantCopy::GrantCopy(const GrantCopy &other) : GrantCopy(other.m_record) {}

GrantCopy &GrantCopy::operator=(const GrantCopy &other)
{
    if (this != &other) {
        plat::text::addRef(other.m_record.GrantText);
        plat::text::release(m_record.GrantText);
        m_record = other.m_record;
    }
    return *this;
}

GrantCopy::~GrantCopy()
{
    plat::text::release(m_record.GrantText);
}

} // namespace vorbel
