#pragma once

#include <QString>

namespace velmora::app {

// What the program remembers for itself (the printer of each layout, printer calibrations,
// dialog sizes) lives in `velmora-memory.ini` beside `velmora.ini`, so that the file the shop
// edits by hand is only ever read and keeps its comments and layout.
class ProgramMemory {
  public:
    // The memory file of an application folder.
    static QString fileIn(const QString &homeDir);
    // Once, when there is no memory file yet: the groups [printers], [calibration] and [windows]
    // an earlier version wrote into velmora.ini are copied over (velmora.ini is left as it is).
    // Returns the memory file.
    static QString prepare(const QString &homeDir);
};

} // namespace velmora::app
