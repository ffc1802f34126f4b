// The interface between the main program and a device plug-in.
//
// A plug-in is a shared library that the main program loads at run time and
// binds by these exact names. Every function uses C linkage; no exception
// and no C++ type crosses the boundary. The main program calls the exports
// only from its user-interface thread. The plug-in calls the five transport
// functions from the user-interface thread (inside an export) or from its own
// worker threads.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- The five transport functions the main program hands to a plug-in ----

// SendHartCommand(command): runs one HART transaction for `command` with the
// request data set before by SetHartRequest (up to three attempts).
// Returns 1 on success, 0 on failure. Response codes 2..7, 9..16, 28, 32 and
// 64 are failures; every other code is a success; device-status bits never
// fail a command. The request length is 0 again after every transaction.
typedef int (*SendHartCommandFn)(int command);

// GetHartResponse(buffer): copies the 128-byte response buffer into
// `buffer` (which must hold 128 bytes): byte 0 = byte count including the two
// status bytes, byte 1 = response code, byte 2 = device status, then the data.
typedef void (*GetHartResponseFn)(uint8_t* buffer);

// SetHartRequest(length, data): sets the request data of the next command
// only. At most 38 bytes are taken; returns the count copied.
typedef uint32_t (*SetHartRequestFn)(uint32_t length, const uint8_t* data);

// GetPollingAddress(): the polling address of the current instrument, 0..255.
typedef int (*GetPollingAddressFn)(void);

// SetProgressSteps(n): the main window's progress bar covers the next n
// successful transactions.
typedef void (*SetProgressStepsFn)(int n);

enum {
    kHartResponseBufferSize = 128,
    kHartMaxRequestData = 38,
    kMainButtonTextSize = 256,   // GetBtnName buffer, terminator included
    kSubButtonTextSize = 52,     // GetSubBtnName buffer, terminator included
};

// ---- The exports of a plug-in ----
// Required: GetHartHandle, GetMainDlgPoint, GetListButtonNumber, GetBtnName,
// GetSubBtnState, GetSubBtnName. Optional (called only when exported):
// GetLanguage, SetBtnDown, TerminalDll. The offline plug-in adds
// GetSaveFilePath.

// Called once, first: keeps the five transport functions for the plug-in's lifetime.
typedef void (*GetHartHandleFn)(SendHartCommandFn sendHartCommand,
                                GetHartResponseFn getHartResponse,
                                SetHartRequestFn setHartRequest,
                                GetPollingAddressFn getPollingAddress,
                                SetProgressStepsFn setProgressSteps);

// Called once, right after GetHartHandle: the host's main window, an object of
// the shared dialog layer (a ui window pointer); the plug-in keeps it as the
// owner of its windows. The plug-in does not own it.
typedef void (*GetMainDlgPointFn)(void* mainWindow);

// Called once after a device search: 0 Chinese, any other value English.
typedef void (*GetLanguageFn)(int languageId);

// Number of main buttons of the menu.
typedef int (*GetListButtonNumberFn)(void);

// Text of main button `index` (from 0) into `buffer` (kMainButtonTextSize
// bytes, always terminated).
typedef void (*GetBtnNameFn)(int index, char* buffer);

// Number of sub-buttons (1..4) of main button `button` (from 1).
typedef int (*GetSubBtnStateFn)(int button);

// Text of sub-button `sub` (from 1) of main button `button` (from 1) into
// `buffer` (kSubButtonTextSize bytes, always terminated).
typedef void (*GetSubBtnNameFn)(int button, int sub, char* buffer);

// Shows the page of menu entry (button, sub), both from 1.
typedef void (*SetBtnDownFn)(int button, int sub);

// Ends the plug-in before it is released: stops its worker threads, leaves any
// fixed-current mode and destroys its page windows.
typedef void (*TerminalDllFn)(void);

// Offline plug-in only: the path of the configuration file the user chose.
typedef void (*GetSaveFilePathFn)(const char* path);

#ifdef __cplusplus
}  // extern "C"
#endif

// Marks a function as one of the exports of a plug-in; everything else in a
// plug-in is built with hidden visibility.
#define TAVRIX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
