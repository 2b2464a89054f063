#pragma once

#include <windows.h>
// windows.h first: these rely on its types.
#include <prsht.h>
#include <sti.h>

namespace ostrel {

// Creates the utility property page for a device and hands it to the control panel's callback.
// 1 when the callback took the page, else 0 (a refused page is destroyed).
int AddUtilityPage(const STI_DEVICE_INFORMATIONW* device, LPFNADDPROPSHEETPAGE addPage, LPARAM addPageParameter);

}  // namespace ostrel
