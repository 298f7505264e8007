/* A stand-in WebView2 runtime for the window's tests under Wine: EBWebView\x64\EmbeddedBrowserWebView.dll
 * in a folder the WebView2 loader is pointed at. It makes an environment, a controller and a web
 * view that draw nothing, records every call the program makes on them, and raises their events
 * when the test asks.
 *
 * It talks to the test over a loopback TCP connection (the port in HADREL_STAND_IN_PORT), one line
 * per message, words separated by blanks, texts as hexadecimal UTF-8:
 *   to the test:   call <method> [<argument>...]       a call the program made (thread checked)
 *                  wrong-thread <method>               a call from a thread other than the window's
 *                  <answer to a command>
 *   from the test: request <uri>                       WebResourceRequested → response <status> <headers> <body> | response none
 *                  navigate <uri> | frame-navigate <uri>  (Frame)NavigationStarting → navigation <uri> <cancelled 0|1>
 *                  new-window <uri> <by user 0|1>      NewWindowRequested → new-window <handled 0|1> <new window 0|1>
 *                  message <source> <text> [loading]   WebMessageReceived (then ContentLoading) → delivered
 *                  geometry                            → geometry <client width> <height> <bounds left top right bottom>
 *                  resize <width> <height>             the window's outer size → resized
 *                  render-crash                        ProcessFailed (render process exited) → crashed
 *                  crash                               the browser process "ends" → crashed
 *                  fail-environments                   every later environment fails → failing
 * The program's ShellExecuteW is replaced by one that records its target (and whether it was
 * called inside an event handler) and opens nothing. */

#define __USE_MINGW_ANSI_STDIO 1
#define COBJMACROS
#define CINTERFACE
#include <winsock2.h>
#include <windows.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <WebView2.h>

#define RUN_COMMAND (WM_APP + 1)
#define ENVIRONMENT_DONE (WM_APP + 2)
#define CONTROLLER_DONE (WM_APP + 3)
#define MAX_HANDLERS 8
#define SLOTS 96

/* ---- the connection to the test ---- */

static SOCKET link_socket = INVALID_SOCKET;
static HWND command_window;
static DWORD ui_thread;
static int in_handler;
static int failing_environments;

static void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int size = vsnprintf(NULL, 0, format, args);
    va_end(args);
    if (size < 0) return;
    char* line = malloc((size_t)size + 2);
    va_start(args, format);
    vsnprintf(line, (size_t)size + 1, format, args);
    va_end(args);
    line[size] = '\n';
    const int n = size + 1;
    for (int sent = 0; sent < n && link_socket != INVALID_SOCKET;) {
        const int k = send(link_socket, line + sent, n - sent, 0);
        if (k <= 0) break;
        sent += k;
    }
    free(line);
}

static char* hex_bytes(const char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    char* out = malloc(size * 2 + 2);
    for (size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[(unsigned char)bytes[i] >> 4];
        out[2 * i + 1] = digits[(unsigned char)bytes[i] & 15];
    }
    out[size * 2] = 0;
    if (size == 0) strcpy(out, "-");
    return out;
}

static char* hex_text(LPCWSTR text) {
    if (!text) return hex_bytes("", 0);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = malloc(size > 0 ? size : 1);
    if (size <= 0 || !WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL)) utf8[0] = 0;
    char* out = hex_bytes(utf8, strlen(utf8));
    free(utf8);
    return out;
}

/* Hexadecimal UTF-8 ("-" for nothing) to a wide string the task allocator owns. */
static LPWSTR text_of_hex(const char* hex) {
    size_t n = strcmp(hex, "-") == 0 ? 0 : strlen(hex) / 2;
    char* utf8 = malloc(n + 1);
    for (size_t i = 0; i < n; ++i) {
        unsigned value = 0;
        sscanf(hex + 2 * i, "%2x", &value);
        utf8[i] = (char)value;
    }
    utf8[n] = 0;
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, NULL, 0);
    LPWSTR out = CoTaskMemAlloc(sizeof(WCHAR) * (size > 0 ? size : 1));
    if (size <= 0 || !MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out, size)) out[0] = 0;
    free(utf8);
    return out;
}

static LPWSTR copy_text(LPCWSTR text) {
    const size_t n = text ? wcslen(text) : 0;
    LPWSTR out = CoTaskMemAlloc(sizeof(WCHAR) * (n + 1));
    if (n) memcpy(out, text, sizeof(WCHAR) * n);
    out[n] = 0;
    return out;
}

static void record(const char* method) {
    if (GetCurrentThreadId() != ui_thread) say("wrong-thread %s", method);
}

/* ---- shared pieces of the objects ---- */

static HRESULT STDMETHODCALLTYPE unimplemented(void* self) {
    (void)self;
    record("unimplemented");
    say("call unimplemented");
    return E_NOTIMPL;
}

static void fill(void* table, size_t bytes) {
    void** slots = table;
    for (size_t i = 0; i < bytes / sizeof(void*); ++i) slots[i] = (void*)unimplemented;
}

static ULONG STDMETHODCALLTYPE add_ref(void* self) { (void)self; return 2; }
static ULONG STDMETHODCALLTYPE release(void* self) { (void)self; return 1; }

typedef struct {
    IUnknown* handlers[MAX_HANDLERS];
    int count;
} Handlers;

static HRESULT add_handler(Handlers* list, void* handler, EventRegistrationToken* token, const char* method) {
    record(method);
    say("call %s", method);
    if (!handler || list->count == MAX_HANDLERS) return E_INVALIDARG;
    IUnknown_AddRef((IUnknown*)handler);
    list->handlers[list->count++] = handler;
    if (token) token->value = list->count;
    return S_OK;
}

typedef HRESULT(STDMETHODCALLTYPE* EventInvoke)(void* handler, void* sender, void* args);

static void raise_event(Handlers* list, void* sender, void* args) {
    ++in_handler;
    for (int i = 0; i < list->count; ++i) {
        void** table = *(void***)list->handlers[i];
        ((EventInvoke)table[3])(list->handlers[i], sender, args);
    }
    --in_handler;
}

/* ---- the web view's settings ---- */

static ICoreWebView2SettingsVtbl settings_table;
static ICoreWebView2Settings settings = {&settings_table};

#define SETTING(name)                                                                  \
    static HRESULT STDMETHODCALLTYPE put_##name(ICoreWebView2Settings* self, BOOL on) { \
        (void)self;                                                                    \
        record("put_" #name);                                                          \
        say("call put_" #name " %d", on ? 1 : 0);                                      \
        return S_OK;                                                                   \
    }
SETTING(IsStatusBarEnabled)
SETTING(AreDevToolsEnabled)
SETTING(AreHostObjectsAllowed)
SETTING(IsWebMessageEnabled)
SETTING(IsScriptEnabled)
SETTING(AreDefaultContextMenusEnabled)
SETTING(AreDefaultScriptDialogsEnabled)
SETTING(IsZoomControlEnabled)
SETTING(IsBuiltInErrorPageEnabled)

/* ---- web resources ---- */

typedef struct {
    ICoreWebView2WebResourceResponse iface;
    IStream* content;
    int status;
    LPWSTR reason;
    LPWSTR headers;
} Response;
static ICoreWebView2WebResourceResponseVtbl response_table;

typedef struct {
    ICoreWebView2WebResourceRequest iface;
    LPWSTR uri;
} Request;
static ICoreWebView2WebResourceRequestVtbl request_table;

static HRESULT STDMETHODCALLTYPE request_get_Uri(ICoreWebView2WebResourceRequest* self, LPWSTR* uri) {
    record("request.get_Uri");
    *uri = copy_text(((Request*)self)->uri);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE request_get_Method(ICoreWebView2WebResourceRequest* self, LPWSTR* method) {
    (void)self;
    *method = copy_text(L"GET");
    return S_OK;
}

typedef struct {
    ICoreWebView2WebResourceRequestedEventArgs iface;
    Request* request;
    Response* response;
} ResourceArgs;
static ICoreWebView2WebResourceRequestedEventArgsVtbl resource_args_table;

static HRESULT STDMETHODCALLTYPE resource_get_Request(ICoreWebView2WebResourceRequestedEventArgs* self,
                                                      ICoreWebView2WebResourceRequest** request) {
    record("args.get_Request");
    *request = &((ResourceArgs*)self)->request->iface;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE resource_put_Response(ICoreWebView2WebResourceRequestedEventArgs* self,
                                                       ICoreWebView2WebResourceResponse* response) {
    record("args.put_Response");
    say("call put_Response");
    ((ResourceArgs*)self)->response = (Response*)response;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE resource_get_ResourceContext(ICoreWebView2WebResourceRequestedEventArgs* self,
                                                              COREWEBVIEW2_WEB_RESOURCE_CONTEXT* context) {
    (void)self;
    *context = COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
    return S_OK;
}

/* ---- navigation, new windows, messages, failures ---- */

typedef struct {
    ICoreWebView2NavigationStartingEventArgs iface;
    LPWSTR uri;
    BOOL cancel;
} NavigationArgs;
static ICoreWebView2NavigationStartingEventArgsVtbl navigation_args_table;

static HRESULT STDMETHODCALLTYPE navigation_get_Uri(ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* uri) {
    record("navigation.get_Uri");
    *uri = copy_text(((NavigationArgs*)self)->uri);
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE navigation_get_IsUserInitiated(ICoreWebView2NavigationStartingEventArgs* self, BOOL* on) {
    (void)self;
    *on = TRUE;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE navigation_put_Cancel(ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel) {
    record("navigation.put_Cancel");
    ((NavigationArgs*)self)->cancel = cancel;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE navigation_get_Cancel(ICoreWebView2NavigationStartingEventArgs* self, BOOL* cancel) {
    *cancel = ((NavigationArgs*)self)->cancel;
    return S_OK;
}

typedef struct {
    ICoreWebView2NewWindowRequestedEventArgs iface;
    LPWSTR uri;
    BOOL by_user;
    BOOL handled;
    ICoreWebView2* new_window;
} NewWindowArgs;
static ICoreWebView2NewWindowRequestedEventArgsVtbl new_window_args_table;

static HRESULT STDMETHODCALLTYPE new_window_get_Uri(ICoreWebView2NewWindowRequestedEventArgs* self, LPWSTR* uri) {
    record("new_window.get_Uri");
    *uri = copy_text(((NewWindowArgs*)self)->uri);
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE new_window_put_NewWindow(ICoreWebView2NewWindowRequestedEventArgs* self, ICoreWebView2* view) {
    record("new_window.put_NewWindow");
    ((NewWindowArgs*)self)->new_window = view;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE new_window_put_Handled(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled) {
    record("new_window.put_Handled");
    ((NewWindowArgs*)self)->handled = handled;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE new_window_get_Handled(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* handled) {
    *handled = ((NewWindowArgs*)self)->handled;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE new_window_get_IsUserInitiated(ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* on) {
    *on = ((NewWindowArgs*)self)->by_user;
    return S_OK;
}

typedef struct {
    ICoreWebView2WebMessageReceivedEventArgs iface;
    LPWSTR source;
    LPWSTR text;
} MessageArgs;
static ICoreWebView2WebMessageReceivedEventArgsVtbl message_args_table;

static HRESULT STDMETHODCALLTYPE message_get_Source(ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* source) {
    record("message.get_Source");
    *source = copy_text(((MessageArgs*)self)->source);
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE message_TryGetWebMessageAsString(ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* text) {
    record("message.TryGetWebMessageAsString");
    *text = copy_text(((MessageArgs*)self)->text);
    return S_OK;
}

typedef struct {
    ICoreWebView2ProcessFailedEventArgs iface;
    COREWEBVIEW2_PROCESS_FAILED_KIND kind;
} ProcessFailedArgs;
static ICoreWebView2ProcessFailedEventArgsVtbl process_failed_args_table;

static HRESULT STDMETHODCALLTYPE process_failed_get_Kind(ICoreWebView2ProcessFailedEventArgs* self, COREWEBVIEW2_PROCESS_FAILED_KIND* kind) {
    *kind = ((ProcessFailedArgs*)self)->kind;
    return S_OK;
}

typedef struct {
    ICoreWebView2BrowserProcessExitedEventArgs iface;
} BrowserExitedArgs;
static ICoreWebView2BrowserProcessExitedEventArgsVtbl browser_exited_args_table;

static HRESULT STDMETHODCALLTYPE browser_exited_get_Kind(ICoreWebView2BrowserProcessExitedEventArgs* self,
                                                         COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND* kind) {
    (void)self;
    *kind = COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_FAILED;
    return S_OK;
}
static HRESULT STDMETHODCALLTYPE browser_exited_get_Id(ICoreWebView2BrowserProcessExitedEventArgs* self, UINT32* id) {
    (void)self;
    *id = 4242;
    return S_OK;
}

typedef struct {
    ICoreWebView2ContentLoadingEventArgs iface;
} ContentLoadingArgs;
static ICoreWebView2ContentLoadingEventArgsVtbl content_loading_args_table;

/* ---- the web view ---- */

typedef struct {
    ICoreWebView2 iface;
    Handlers navigation, frame_navigation, content_loading, process_failed, message, new_window, resource;
    int closed;
} View;
static ICoreWebView2Vtbl view_table;
static View* view;

static HRESULT STDMETHODCALLTYPE view_QueryInterface(ICoreWebView2* self, REFIID iid, void** out) {
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_ICoreWebView2)) {
        *out = self;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE view_get_Settings(ICoreWebView2* self, ICoreWebView2Settings** out) {
    (void)self;
    record("get_Settings");
    say("call get_Settings");
    *out = &settings;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE view_Navigate(ICoreWebView2* self, LPCWSTR uri) {
    (void)self;
    record("Navigate");
    char* hex = hex_text(uri);
    say("call Navigate %s", hex);
    free(hex);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE view_Reload(ICoreWebView2* self) {
    (void)self;
    record("Reload");
    say("call Reload");
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE view_PostWebMessageAsString(ICoreWebView2* self, LPCWSTR text) {
    record("PostWebMessageAsString");
    if (((View*)self)->closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
    char* hex = hex_text(text);
    say("call PostWebMessageAsString %s", hex);
    free(hex);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE view_AddScript(ICoreWebView2* self, LPCWSTR script,
                                                ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* done) {
    (void)self;
    record("AddScriptToExecuteOnDocumentCreated");
    char* hex = hex_text(script);
    say("call AddScriptToExecuteOnDocumentCreated %s", hex);
    free(hex);
    /* Answered at once, on the window's thread, as the runtime's completions are. */
    if (done) ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler_Invoke(done, S_OK, L"script-1");
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE view_AddFilter(ICoreWebView2* self, LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
    (void)self;
    record("AddWebResourceRequestedFilter");
    char* hex = hex_text(uri);
    say("call AddWebResourceRequestedFilter %s %d", hex, (int)context);
    free(hex);
    return S_OK;
}

#define VIEW_EVENT(event, list, handler_type)                                                                         \
    static HRESULT STDMETHODCALLTYPE view_add_##event(ICoreWebView2* self, handler_type* handler, EventRegistrationToken* token) { \
        return add_handler(&((View*)self)->list, handler, token, "add_" #event);                                        \
    }
VIEW_EVENT(NavigationStarting, navigation, ICoreWebView2NavigationStartingEventHandler)
VIEW_EVENT(FrameNavigationStarting, frame_navigation, ICoreWebView2NavigationStartingEventHandler)
VIEW_EVENT(ContentLoading, content_loading, ICoreWebView2ContentLoadingEventHandler)
VIEW_EVENT(ProcessFailed, process_failed, ICoreWebView2ProcessFailedEventHandler)
VIEW_EVENT(WebMessageReceived, message, ICoreWebView2WebMessageReceivedEventHandler)
VIEW_EVENT(NewWindowRequested, new_window, ICoreWebView2NewWindowRequestedEventHandler)
VIEW_EVENT(WebResourceRequested, resource, ICoreWebView2WebResourceRequestedEventHandler)

/* ---- the controller ---- */

typedef struct {
    ICoreWebView2Controller2 iface;
    HWND parent;
    RECT bounds;
    int closed;
} Controller;
static ICoreWebView2Controller2Vtbl controller_table;
static Controller* controller;

static HRESULT STDMETHODCALLTYPE controller_QueryInterface(ICoreWebView2Controller2* self, REFIID iid, void** out) {
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_ICoreWebView2Controller) || IsEqualIID(iid, &IID_ICoreWebView2Controller2)) {
        *out = self;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE controller_put_IsVisible(ICoreWebView2Controller2* self, BOOL visible) {
    (void)self;
    record("put_IsVisible");
    say("call put_IsVisible %d", visible ? 1 : 0);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_put_Bounds(ICoreWebView2Controller2* self, RECT bounds) {
    record("put_Bounds");
    ((Controller*)self)->bounds = bounds;
    say("call put_Bounds %ld %ld %ld %ld", bounds.left, bounds.top, bounds.right, bounds.bottom);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_get_Bounds(ICoreWebView2Controller2* self, RECT* bounds) {
    *bounds = ((Controller*)self)->bounds;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_MoveFocus(ICoreWebView2Controller2* self, COREWEBVIEW2_MOVE_FOCUS_REASON reason) {
    (void)self;
    record("MoveFocus");
    say("call MoveFocus %d", (int)reason);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_NotifyParentWindowPositionChanged(ICoreWebView2Controller2* self) {
    (void)self;
    record("NotifyParentWindowPositionChanged");
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_Close(ICoreWebView2Controller2* self) {
    record("Close");
    say("call Close");
    ((Controller*)self)->closed = 1;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_get_CoreWebView2(ICoreWebView2Controller2* self, ICoreWebView2** out) {
    (void)self;
    record("get_CoreWebView2");
    say("call get_CoreWebView2");
    *out = &view->iface;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE controller_put_DefaultBackgroundColor(ICoreWebView2Controller2* self, COREWEBVIEW2_COLOR colour) {
    (void)self;
    record("put_DefaultBackgroundColor");
    say("call put_DefaultBackgroundColor %d %d %d %d", colour.A, colour.R, colour.G, colour.B);
    return S_OK;
}

/* ---- the environment ---- */

typedef struct {
    ICoreWebView2Environment5 iface;
    Handlers browser_exited;
} Environment;
static ICoreWebView2Environment5Vtbl environment_table;
static Environment* environment;

static HRESULT STDMETHODCALLTYPE environment_QueryInterface(ICoreWebView2Environment5* self, REFIID iid, void** out) {
    if (IsEqualIID(iid, &IID_IUnknown) || IsEqualIID(iid, &IID_ICoreWebView2Environment) || IsEqualIID(iid, &IID_ICoreWebView2Environment2) ||
        IsEqualIID(iid, &IID_ICoreWebView2Environment3) || IsEqualIID(iid, &IID_ICoreWebView2Environment4) ||
        IsEqualIID(iid, &IID_ICoreWebView2Environment5)) {
        *out = self;
        return S_OK;
    }
    *out = NULL;
    return E_NOINTERFACE;
}

static HRESULT STDMETHODCALLTYPE environment_CreateController(ICoreWebView2Environment5* self, HWND parent,
                                                              ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done) {
    (void)self;
    record("CreateCoreWebView2Controller");
    say("call CreateCoreWebView2Controller");
    controller = calloc(1, sizeof *controller);
    controller->iface.lpVtbl = &controller_table;
    controller->parent = parent;
    view = calloc(1, sizeof *view);
    view->iface.lpVtbl = &view_table;
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler_AddRef(done);
    PostMessageW(command_window, CONTROLLER_DONE, 0, (LPARAM)done);
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE environment_CreateResponse(ICoreWebView2Environment5* self, IStream* content, int status, LPCWSTR reason,
                                                            LPCWSTR headers, ICoreWebView2WebResourceResponse** out) {
    (void)self;
    record("CreateWebResourceResponse");
    say("call CreateWebResourceResponse %d", status);
    Response* response = calloc(1, sizeof *response);
    response->iface.lpVtbl = &response_table;
    response->content = content;
    if (content) IStream_AddRef(content);
    response->status = status;
    response->reason = copy_text(reason);
    response->headers = copy_text(headers);
    *out = &response->iface;
    return S_OK;
}

static HRESULT STDMETHODCALLTYPE environment_add_BrowserProcessExited(ICoreWebView2Environment5* self,
                                                                      ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                                      EventRegistrationToken* token) {
    return add_handler(&((Environment*)self)->browser_exited, handler, token, "add_BrowserProcessExited");
}

/* ---- the program's opener ---- */

static HINSTANCE WINAPI recorded_shell_execute(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, INT show) {
    (void)window, (void)verb, (void)parameters, (void)folder, (void)show;
    record("ShellExecuteW");
    char* hex = hex_text(file);
    say("call ShellExecuteW %s %d", hex, in_handler ? 1 : 0);
    free(hex);
    return (HINSTANCE)(INT_PTR)42;
}

/* The program's import of ShellExecuteW now leads to the recorder. */
static void replace_shell_execute(void) {
    BYTE* base = (BYTE*)GetModuleHandleW(NULL);
    IMAGE_NT_HEADERS* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    IMAGE_DATA_DIRECTORY imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (IMAGE_IMPORT_DESCRIPTOR* module = (IMAGE_IMPORT_DESCRIPTOR*)(base + imports.VirtualAddress); module->Name; ++module) {
        if (_stricmp((const char*)(base + module->Name), "shell32.dll") != 0) continue;
        IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + (module->OriginalFirstThunk ? module->OriginalFirstThunk : module->FirstThunk));
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + module->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const IMAGE_IMPORT_BY_NAME* name = (const IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (strcmp((const char*)name->Name, "ShellExecuteW") != 0) continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            slots->u1.Function = (ULONG_PTR)recorded_shell_execute;
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            say("opener replaced");
        }
    }
}

/* ---- the test's commands, run on the window's thread ---- */

static void run_command(char* line) {
    char* words[4] = {0};
    int count = 0;
    for (char* word = strtok(line, " "); word && count < 4; word = strtok(NULL, " ")) words[count++] = word;
    if (!count) return;
    const char* command = words[0];
    if (strcmp(command, "request") == 0 && count >= 2 && view) {
        Request request = {{&request_table}, text_of_hex(words[1])};
        ResourceArgs args = {{&resource_args_table}, &request, NULL};
        raise_event(&view->resource, view, &args);
        Response* response = args.response;
        if (!response) {
            say("response none");
            return;
        }
        size_t size = 0, capacity = 1 << 16;
        char* body = malloc(capacity);
        for (;;) {
            ULONG read = 0;
            if (!response->content) break;
            if (size == capacity) body = realloc(body, capacity *= 2);
            const HRESULT hr = IStream_Read(response->content, body + size, (ULONG)(capacity - size), &read);
            size += read;
            if (FAILED(hr) || read == 0) break;
        }
        char* headers = hex_text(response->headers);
        char* bytes = hex_bytes(body, size);
        say("response %d %s %s", response->status, headers, bytes);
        free(headers), free(bytes), free(body);
    } else if ((strcmp(command, "navigate") == 0 || strcmp(command, "frame-navigate") == 0) && count >= 2 && view) {
        NavigationArgs args = {{&navigation_args_table}, text_of_hex(words[1]), FALSE};
        raise_event(command[0] == 'n' ? &view->navigation : &view->frame_navigation, view, &args);
        say("navigation %s %d", words[1], args.cancel ? 1 : 0);
    } else if (strcmp(command, "new-window") == 0 && count >= 3 && view) {
        NewWindowArgs args = {{&new_window_args_table}, text_of_hex(words[1]), atoi(words[2]) != 0, FALSE, NULL};
        raise_event(&view->new_window, view, &args);
        say("new-window %d %d", args.handled ? 1 : 0, args.new_window ? 1 : 0);
    } else if (strcmp(command, "message") == 0 && count >= 3 && view) {
        MessageArgs args = {{&message_args_table}, text_of_hex(words[1]), text_of_hex(words[2])};
        raise_event(&view->message, view, &args);
        if (count >= 4 && strcmp(words[3], "loading") == 0) {
            ContentLoadingArgs loading = {{&content_loading_args_table}};
            raise_event(&view->content_loading, view, &loading);
        }
        say("delivered");
    } else if (strcmp(command, "geometry") == 0 && controller) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(controller->parent, &client);
        say("geometry %ld %ld %ld %ld %ld %ld", client.right - client.left, client.bottom - client.top, controller->bounds.left,
            controller->bounds.top, controller->bounds.right, controller->bounds.bottom);
    } else if (strcmp(command, "resize") == 0 && count >= 3 && controller) {
        SetWindowPos(controller->parent, NULL, 0, 0, atoi(words[1]), atoi(words[2]), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        say("resized");
    } else if (strcmp(command, "render-crash") == 0 && view) {
        ProcessFailedArgs args = {{&process_failed_args_table}, COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED};
        raise_event(&view->process_failed, view, &args);
        say("crashed");
    } else if (strcmp(command, "crash") == 0 && view && environment) {
        /* As the runtime does: the web view is closed, it hears of its browser process, then the environment does. */
        view->closed = 1;
        controller->closed = 1;
        ProcessFailedArgs failed = {{&process_failed_args_table}, COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED};
        raise_event(&view->process_failed, view, &failed);
        BrowserExitedArgs exited = {{&browser_exited_args_table}};
        raise_event(&environment->browser_exited, environment, &exited);
        say("crashed");
    } else if (strcmp(command, "fail-environments") == 0) {
        failing_environments = 1;
        say("failing");
    } else {
        say("unknown-command %s", command);
    }
}

static LRESULT CALLBACK command_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == RUN_COMMAND) {
        char* line = (char*)lparam;
        run_command(line);
        free(line);
        return 0;
    }
    if (message == ENVIRONMENT_DONE) {
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done = (void*)lparam;
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler_Invoke(done, S_OK, (ICoreWebView2Environment*)&environment->iface);
        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler_Release(done);
        return 0;
    }
    if (message == CONTROLLER_DONE) {
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* done = (void*)lparam;
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler_Invoke(done, S_OK, (ICoreWebView2Controller*)&controller->iface);
        ICoreWebView2CreateCoreWebView2ControllerCompletedHandler_Release(done);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

/* Reads the test's lines and hands each to the window's thread. */
static DWORD WINAPI read_commands(void* unused) {
    (void)unused;
    static char buffer[1 << 20];
    size_t used = 0;
    for (;;) {
        const int n = recv(link_socket, buffer + used, (int)(sizeof buffer - used - 1), 0);
        if (n <= 0) return 0;
        used += (size_t)n;
        char* start = buffer;
        for (char* end; (end = memchr(start, '\n', used - (size_t)(start - buffer))); start = end + 1) {
            *end = 0;
            PostMessageW(command_window, RUN_COMMAND, 0, (LPARAM)_strdup(start));
        }
        used -= (size_t)(start - buffer);
        memmove(buffer, start, used);
    }
}

static void set_up_tables(void) {
    fill(&settings_table, sizeof settings_table);
    settings_table.QueryInterface = (void*)view_QueryInterface;
    settings_table.AddRef = (void*)add_ref;
    settings_table.Release = (void*)release;
    settings_table.put_IsStatusBarEnabled = put_IsStatusBarEnabled;
    settings_table.put_AreDevToolsEnabled = put_AreDevToolsEnabled;
    settings_table.put_AreHostObjectsAllowed = put_AreHostObjectsAllowed;
    settings_table.put_IsWebMessageEnabled = put_IsWebMessageEnabled;
    settings_table.put_IsScriptEnabled = put_IsScriptEnabled;
    settings_table.put_AreDefaultContextMenusEnabled = put_AreDefaultContextMenusEnabled;
    settings_table.put_AreDefaultScriptDialogsEnabled = put_AreDefaultScriptDialogsEnabled;
    settings_table.put_IsZoomControlEnabled = put_IsZoomControlEnabled;
    settings_table.put_IsBuiltInErrorPageEnabled = put_IsBuiltInErrorPageEnabled;

    fill(&response_table, sizeof response_table);
    response_table.AddRef = (void*)add_ref;
    response_table.Release = (void*)release;
    fill(&request_table, sizeof request_table);
    request_table.AddRef = (void*)add_ref;
    request_table.Release = (void*)release;
    request_table.get_Uri = request_get_Uri;
    request_table.get_Method = request_get_Method;
    fill(&resource_args_table, sizeof resource_args_table);
    resource_args_table.AddRef = (void*)add_ref;
    resource_args_table.Release = (void*)release;
    resource_args_table.get_Request = resource_get_Request;
    resource_args_table.put_Response = resource_put_Response;
    resource_args_table.get_ResourceContext = resource_get_ResourceContext;

    fill(&navigation_args_table, sizeof navigation_args_table);
    navigation_args_table.AddRef = (void*)add_ref;
    navigation_args_table.Release = (void*)release;
    navigation_args_table.get_Uri = navigation_get_Uri;
    navigation_args_table.get_IsUserInitiated = navigation_get_IsUserInitiated;
    navigation_args_table.put_Cancel = navigation_put_Cancel;
    navigation_args_table.get_Cancel = navigation_get_Cancel;
    fill(&new_window_args_table, sizeof new_window_args_table);
    new_window_args_table.AddRef = (void*)add_ref;
    new_window_args_table.Release = (void*)release;
    new_window_args_table.get_Uri = new_window_get_Uri;
    new_window_args_table.put_NewWindow = new_window_put_NewWindow;
    new_window_args_table.put_Handled = new_window_put_Handled;
    new_window_args_table.get_Handled = new_window_get_Handled;
    new_window_args_table.get_IsUserInitiated = new_window_get_IsUserInitiated;
    fill(&message_args_table, sizeof message_args_table);
    message_args_table.AddRef = (void*)add_ref;
    message_args_table.Release = (void*)release;
    message_args_table.get_Source = message_get_Source;
    message_args_table.TryGetWebMessageAsString = message_TryGetWebMessageAsString;
    fill(&process_failed_args_table, sizeof process_failed_args_table);
    process_failed_args_table.AddRef = (void*)add_ref;
    process_failed_args_table.Release = (void*)release;
    process_failed_args_table.get_ProcessFailedKind = process_failed_get_Kind;
    fill(&browser_exited_args_table, sizeof browser_exited_args_table);
    browser_exited_args_table.AddRef = (void*)add_ref;
    browser_exited_args_table.Release = (void*)release;
    browser_exited_args_table.get_BrowserProcessExitKind = browser_exited_get_Kind;
    browser_exited_args_table.get_BrowserProcessId = browser_exited_get_Id;
    fill(&content_loading_args_table, sizeof content_loading_args_table);
    content_loading_args_table.AddRef = (void*)add_ref;
    content_loading_args_table.Release = (void*)release;

    fill(&view_table, sizeof view_table);
    view_table.QueryInterface = view_QueryInterface;
    view_table.AddRef = (void*)add_ref;
    view_table.Release = (void*)release;
    view_table.get_Settings = view_get_Settings;
    view_table.Navigate = view_Navigate;
    view_table.Reload = view_Reload;
    view_table.PostWebMessageAsString = view_PostWebMessageAsString;
    view_table.AddScriptToExecuteOnDocumentCreated = view_AddScript;
    view_table.AddWebResourceRequestedFilter = view_AddFilter;
    view_table.add_NavigationStarting = view_add_NavigationStarting;
    view_table.add_FrameNavigationStarting = view_add_FrameNavigationStarting;
    view_table.add_ContentLoading = view_add_ContentLoading;
    view_table.add_ProcessFailed = view_add_ProcessFailed;
    view_table.add_WebMessageReceived = view_add_WebMessageReceived;
    view_table.add_NewWindowRequested = view_add_NewWindowRequested;
    view_table.add_WebResourceRequested = view_add_WebResourceRequested;

    fill(&controller_table, sizeof controller_table);
    controller_table.QueryInterface = controller_QueryInterface;
    controller_table.AddRef = (void*)add_ref;
    controller_table.Release = (void*)release;
    controller_table.put_IsVisible = controller_put_IsVisible;
    controller_table.put_Bounds = controller_put_Bounds;
    controller_table.get_Bounds = controller_get_Bounds;
    controller_table.MoveFocus = controller_MoveFocus;
    controller_table.NotifyParentWindowPositionChanged = controller_NotifyParentWindowPositionChanged;
    controller_table.Close = controller_Close;
    controller_table.get_CoreWebView2 = controller_get_CoreWebView2;
    controller_table.put_DefaultBackgroundColor = controller_put_DefaultBackgroundColor;

    fill(&environment_table, sizeof environment_table);
    environment_table.QueryInterface = environment_QueryInterface;
    environment_table.AddRef = (void*)add_ref;
    environment_table.Release = (void*)release;
    environment_table.CreateCoreWebView2Controller = environment_CreateController;
    environment_table.CreateWebResourceResponse = environment_CreateResponse;
    environment_table.add_BrowserProcessExited = environment_add_BrowserProcessExited;
}

/* The first call connects to the test and makes the window that carries its commands. */
static int start_once(void) {
    if (command_window) return 1;
    ui_thread = GetCurrentThreadId();
    set_up_tables();
    WNDCLASSEXW window_class;
    memset(&window_class, 0, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = command_procedure;
    window_class.hInstance = GetModuleHandleW(NULL);
    window_class.lpszClassName = L"HadrelStandInRuntime";
    RegisterClassExW(&window_class);
    command_window = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, window_class.hInstance, NULL);
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const char* port = getenv("HADREL_STAND_IN_PORT");
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_port = htons((u_short)(port ? atoi(port) : 0));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    link_socket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (!command_window || link_socket == INVALID_SOCKET || connect(link_socket, (struct sockaddr*)&address, sizeof address) != 0) return 0;
    replace_shell_execute();
    CloseHandle(CreateThread(NULL, 0, read_commands, NULL, 0, NULL));
    return 1;
}

/* The loader's entry: (whether to look for a running instance, the runtime's kind, the user data
 * folder, the environment options, the completion handler). */
__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL check_running_instance, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) {
    (void)check_running_instance, (void)runtime_type, (void)options;
    if (!start_once()) return E_FAIL;
    record("CreateEnvironment");
    char* folder = hex_text(user_data_folder);
    say("call CreateEnvironment %s", folder);
    free(folder);
    if (failing_environments) return HRESULT_FROM_WIN32(ERROR_DLL_INIT_FAILED);
    environment = calloc(1, sizeof *environment);
    environment->iface.lpVtbl = &environment_table;
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler_AddRef(done);
    PostMessageW(command_window, ENVIRONMENT_DONE, 0, (LPARAM)done);
    return S_OK;
}
