// What the engines share with the export layer: the port and the caller's current record.
#pragma once

#include "tarnwick/record.h"

namespace tarnwick {

class PortLibrary;

struct DriverContext {
    PortLibrary* port = nullptr;
    // The record last given to PMOpenScanner; the caller owns it. Engine operations run
    // only while one is installed.
    ScannerRecord* record = nullptr;
};

}  // namespace tarnwick
