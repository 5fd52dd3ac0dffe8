#pragma once

#include "core/Texts.h"

#include <QString>

// The captions and messages more than one place of the stock folder shows, with those every
// feature shares (core/Texts.h): texts::info() and the rest read the same from here.
namespace velmora::stock::texts {

using namespace core::texts;

// A number of a catalogue column (by its title) beyond what the column stores.
inline QString outOfRangeIn(const QString &title)
{
    return title + u':' + outOfRange();
}

} // namespace velmora::stock::texts
