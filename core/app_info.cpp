/*
 * Builds the record on the first call, thread-safely, and returns the same one afterwards.
 */
#include "core/app_info.h"

AppInfoRecord& AppInfo()
{
    static AppInfoRecord record;
    return record;
}
