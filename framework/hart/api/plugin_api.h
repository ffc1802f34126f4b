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
// successful transactions. n <= 0 ends the bar; kHartAnswerRefused ends it
// as well and tells the main program that the answer to this thread's last
// successful SendHartCommand was short or malformed for the plug-in's own
// decoder (another index, a field missing): the command failed, and the
// main program logs it as its own short answers.
typedef void (*SetProgressStepsFn)(int n);

enum {
    kHartAnswerRefused = -0x7FFF,
    kHartResponseBufferSize = 128,
    kHartMaxRequestData = 38,
    kMainButtonTextSize = 256,   // GetBtnName buffer, terminator included
    kSubButtonTextSize = 52,     // GetSubBtnName buffer, terminator included
};

// ---- The exports of a plug-in ----
//
// The one list of the exports. Everything else is made from it: the
// function types below, the host's binding (PluginExports, plugin_exports.h),
// the plug-in's definitions (TAVRIX_DEFINE_PLUGIN, exports.h), the linker's
// version scripts and the export checks of the build.
//
// X(name, member, result, parameters, arguments, kind, fallback):
//   name        the exported C name, bound by exactly this text
//   member      the field of PluginExports holding the bound function
//   kind        TAVRIX_REQUIRED: a library without it is not loaded;
//               TAVRIX_OPTIONAL: called only when the library has it;
//               TAVRIX_LANGUAGE: optional as well, and left out of the
//                                "chinese" set (plug-ins that are always
//                                Chinese and load their texts on
//                                GetMainDlgPoint);
//               TAVRIX_OFFLINE:  the offline plug-in's own, bound on the
//                                open-file road only
//   fallback    what the export returns when its code failed
// The order is the order in which the host binds them.
#define TAVRIX_PLUGIN_EXPORTS(X)                                                                  \
    /* Number of main buttons of the menu. */                                                     \
    X(GetListButtonNumber, getListButtonNumber, int, (void), (), TAVRIX_REQUIRED, 0)              \
    /* Shows the page of menu entry (button, sub), both from 1. */                                \
    X(SetBtnDown, setBtnDown, void, (int button, int sub), (button, sub), TAVRIX_OPTIONAL,        \
      (void)0)                                                                                    \
    /* Called once, right after GetHartHandle: the host's main window, an object of the shared   \
       dialog layer (a ui window pointer); the plug-in keeps it as the owner of its windows and   \
       does not own it. */                                                                        \
    X(GetMainDlgPoint, getMainDlgPoint, void, (void* mainWindow), (mainWindow), TAVRIX_REQUIRED,  \
      (void)0)                                                                                    \
    /* Text of main button `index` (from 0) into `buffer` (kMainButtonTextSize bytes, always      \
       terminated). */                                                                            \
    X(GetBtnName, getBtnName, void, (int index, char* buffer), (index, buffer), TAVRIX_REQUIRED,  \
      (void)0)                                                                                    \
    /* Called once after a device search: 0 Chinese, any other value English. */                  \
    X(GetLanguage, getLanguage, void, (int languageId), (languageId), TAVRIX_LANGUAGE, (void)0)   \
    /* Number of sub-buttons (1..4) of main button `button` (from 1). */                          \
    X(GetSubBtnState, getSubBtnState, int, (int button), (button), TAVRIX_REQUIRED, button)       \
    /* Text of sub-button `sub` (from 1) of main button `button` (from 1) into `buffer`           \
       (kSubButtonTextSize bytes, always terminated). */                                          \
    X(GetSubBtnName, getSubBtnName, void, (int button, int sub, char* buffer),                    \
      (button, sub, buffer), TAVRIX_REQUIRED, (void)0)                                            \
    /* Ends the plug-in before it is released: stops its worker threads, leaves any               \
       fixed-current mode and destroys its page windows. */                                       \
    X(TerminalDll, terminalDll, void, (void), (), TAVRIX_OPTIONAL, (void)0)                       \
    /* Called once, first: keeps the five transport functions for the plug-in's lifetime. */      \
    X(GetHartHandle, getHartHandle, void,                                                         \
      (SendHartCommandFn sendHartCommand, GetHartResponseFn getHartResponse,                      \
       SetHartRequestFn setHartRequest, GetPollingAddressFn getPollingAddress,                    \
       SetProgressStepsFn setProgressSteps),                                                      \
      (sendHartCommand, getHartResponse, setHartRequest, getPollingAddress, setProgressSteps),    \
      TAVRIX_REQUIRED, (void)0)                                                                   \
    /* Offline plug-in only: the path of the configuration file the user chose. */               \
    X(GetSaveFilePath, getSaveFilePath, void, (const char* path), (path), TAVRIX_OFFLINE, (void)0)

// The kinds of the list (plain numbers, so that C and the preprocessor can use them).
#define TAVRIX_REQUIRED 0
#define TAVRIX_OPTIONAL 1
#define TAVRIX_OFFLINE 2
#define TAVRIX_LANGUAGE 3

// GetHartHandleFn, GetMainDlgPointFn, ...: the type of each export.
#define TAVRIX_EXPORT_TYPEDEF(name, member, result, parameters, arguments, kind, fallback) \
    typedef result(*name##Fn) parameters;
TAVRIX_PLUGIN_EXPORTS(TAVRIX_EXPORT_TYPEDEF)
#undef TAVRIX_EXPORT_TYPEDEF

#ifdef __cplusplus
}  // extern "C"
#endif

// Marks a function as one of the exports of a plug-in; everything else in a
// plug-in is built with hidden visibility.
#define TAVRIX_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
