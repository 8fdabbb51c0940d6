#pragma once

/// First private message number of the window thread, as on the platform the design came from.
constexpr int WM_USER = 0x0400;

/// The notifications worker threads send to the window thread; each is delivered synchronously.
enum WindowMessage : int
{
    WM_PICTURE_LOADED = WM_USER + 3, ///< wParam: picture index
    WM_TASK_DONE = WM_USER + 4,      ///< wParam: a load's picture index, lParam: end code (TaskEnd)
    WM_RUN_PROGRESS = WM_USER + 5,   ///< wParam: index of the picture just finished or stopped at
    WM_SIZE_RESULT = WM_USER + 9,    ///< wParam: picture index, lParam: size in bytes
    WM_SIZE_FAILED = WM_USER + 10,   ///< wParam: picture index whose size cannot be estimated
    WM_PICTURE_FAILED = WM_USER + 11, ///< wParam: index of a picture the batch run could not make
    WM_ESTIMATE_READY =
        WM_USER + 12, ///< wParam: estimation job id, lParam: pass and size (CPreZipManager)
};

/// End codes carried by WM_TASK_DONE.
enum TaskEnd : int
{
    TaskEndOrdinary = 0,
    TaskEndBatch = 2,
    TaskEndCleared = 3,
};
