#include "shell/webview2/web_view_settings.hpp"

#include "shell/webview2/com_ref.hpp"

namespace hadrel::shell::webview2 {
namespace {

// The settings as a later interface, or nothing where the runtime is older.
template <class Later>
ComRef<Later> later(ICoreWebView2Settings* settings, const IID& iid) {
    ComRef<Later> out;
    settings->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
    return out;
}

}  // namespace

void turn_off_browser_features(ICoreWebView2Settings* settings) {
    // The runtime's menu offers Back, Refresh, Save as and Print, and a reload would empty the
    // console and the launch's progress, which live only in the page.
    settings->put_AreDefaultContextMenusEnabled(FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    if (auto keys = later<ICoreWebView2Settings3>(settings, IID_ICoreWebView2Settings3)) keys->put_AreBrowserAcceleratorKeysEnabled(FALSE);
    if (auto pinch = later<ICoreWebView2Settings5>(settings, IID_ICoreWebView2Settings5)) pinch->put_IsPinchZoomEnabled(FALSE);
    if (auto swipe = later<ICoreWebView2Settings6>(settings, IID_ICoreWebView2Settings6)) swipe->put_IsSwipeNavigationEnabled(FALSE);
}

}  // namespace hadrel::shell::webview2
