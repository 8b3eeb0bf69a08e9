// The hosted browser's navigation guard. Wine has no HTML engine, so a
// hostile page cannot be rendered here: its navigations and window requests
// are played into the event sink with the arguments the control passes, and
// the real control, navigated by the program, shows the sink is connected.
#include <winsock2.h>

#include <exdispid.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/text.h"
#include "platform/win/web_browser.h"

namespace yq {
namespace {

// A page or frame object as the control passes it (pDisp): only its COM
// identity matters.
class StandInPage final : public IDispatch {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IDispatch) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        return E_NOTIMPL;
    }
};

BSTR bstr(const std::string& text) {
    std::u16string wide = utf8_to_utf16(text);
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                             static_cast<UINT>(wide.size()));
}

enum class Event { BeforeNavigate2, NewWindow3, NewWindow2 };

// One event with its arguments, last first, as DWebBrowserEvents2 has them.
struct Played {
    VARIANT args[7];
    VARIANT url, flags, frame, post, headers;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    IDispatch* new_window = nullptr;
    DISPPARAMS params{args, nullptr, 0, 0};

    Played(Event event, IDispatch* page, const std::string& address, bool posts) {
        for (VARIANT* v : {&url, &flags, &frame, &post, &headers}) VariantInit(v);
        for (VARIANT& v : args) VariantInit(&v);
        if (event == Event::BeforeNavigate2) {
            url.vt = VT_BSTR;
            url.bstrVal = bstr(address);
            flags.vt = VT_I4;
            frame.vt = VT_BSTR;
            frame.bstrVal = bstr("");
            headers.vt = VT_BSTR;
            headers.bstrVal = bstr("");
            if (posts) {
                post.vt = VT_ARRAY | VT_UI1;
                post.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
            }
            args[6].vt = VT_DISPATCH;
            args[6].pdispVal = page;
            VARIANT* byref[] = {&url, &flags, &frame, &post, &headers};
            for (int i = 0; i < 5; ++i) {
                args[5 - i].vt = VT_BYREF | VT_VARIANT;
                args[5 - i].pvarVal = byref[i];
            }
            params.cArgs = 7;
        } else if (event == Event::NewWindow3) {
            args[4].vt = VT_BYREF | VT_DISPATCH;
            args[4].ppdispVal = &new_window;
            args[2].vt = VT_I4;
            args[2].lVal = 0x2;  // NWMF_USERINITIATED
            args[1].vt = VT_BSTR;
            args[1].bstrVal = bstr("http://127.0.0.1:18080/ad.html");
            args[0].vt = VT_BSTR;
            args[0].bstrVal = bstr(address);
            params.cArgs = 5;
        } else {
            args[1].vt = VT_BYREF | VT_DISPATCH;
            args[1].ppdispVal = &new_window;
            params.cArgs = 2;
        }
        VARIANT& cancel_arg = args[event == Event::NewWindow3 ? 3 : 0];
        cancel_arg.vt = VT_BYREF | VT_BOOL;
        cancel_arg.pboolVal = &cancel;
    }
    ~Played() {
        for (VARIANT* v : {&url, &flags, &frame, &post, &headers}) VariantClear(v);
        VariantClear(&args[0]);
        VariantClear(&args[1]);
    }
};

DISPID dispid_of(Event event) {
    return event == Event::BeforeNavigate2 ? DISPID_BEFORENAVIGATE2
           : event == Event::NewWindow3    ? DISPID_NEWWINDOW3
                                           : DISPID_NEWWINDOW2;
}

struct Step {
    Event event;
    bool frame;  // from a frame rather than the ad page itself
    std::string address;
    bool posts, user_acted;
    bool cancelled;
    std::string handed_out;  // what the user's browser was asked to show
};

struct SinkRun {
    StandInPage top, frame;
    std::vector<std::string> handed_out;
    bool user_acted = false;
    IDispatch* sink;

    explicit SinkRun(const std::string& home_page) {
        win::NavigationHooks hooks;
        hooks.open_outside = [this](const std::string& a) { handed_out.push_back(a); };
        hooks.user_acted = [this] { return user_acted; };
        sink = win::make_navigation_sink(home_page, &top, hooks);
    }
    ~SinkRun() { sink->Release(); }

    void play(const Step& s) {
        SCOPED_TRACE(s.address);
        user_acted = s.user_acted;
        handed_out.clear();
        Played e(s.event, s.frame ? &frame : &top, s.address, s.posts);
        ASSERT_EQ(sink->Invoke(dispid_of(s.event), IID_NULL, 0, DISPATCH_METHOD, &e.params, nullptr,
                               nullptr, nullptr),
                  S_OK);
        EXPECT_EQ(e.cancel == VARIANT_TRUE, s.cancelled);
        EXPECT_EQ(e.new_window, nullptr);
        EXPECT_EQ(handed_out, s.handed_out.empty() ? std::vector<std::string>{}
                                                   : std::vector<std::string>{s.handed_out});
    }
};

// What a hostile ad.html tries: local files, script and resource schemes,
// another host in a frame, a userinfo disguise, pop-ups, and a form that
// sends a file elsewhere. None of it loads or opens, and nothing goes to the
// user's browser that the user did not ask for.
TEST(NavigationSink, AHostileAdPageStaysOnTheServersOrigin) {
    SinkRun run("http://127.0.0.1:18080/ad.html");
    using E = Event;
    for (const Step& s : {
             Step{E::BeforeNavigate2, false, "http://127.0.0.1:18080/ad.html", false, false, false,
                  ""},
             Step{E::BeforeNavigate2, true, "http://127.0.0.1:18080/banner.html", false, false,
                  false, ""},
             Step{E::BeforeNavigate2, true, "about:blank", false, false, false, ""},
             Step{E::BeforeNavigate2, false, "file:///C:/windows/win.ini", false, true, true, ""},
             Step{E::BeforeNavigate2, true, "file:///C:/windows/win.ini", false, true, true, ""},
             Step{E::BeforeNavigate2, false, "javascript:alert(document.cookie)", false, true, true,
                  ""},
             Step{E::BeforeNavigate2, false, "res://ieframe.dll/x.htm", false, true, true, ""},
             Step{E::BeforeNavigate2, false, "mk:@MSITStore:C:\\a.chm::/b.htm", false, true, true,
                  ""},
             Step{E::BeforeNavigate2, true, "http://evil.example/", false, true, true, ""},
             Step{E::BeforeNavigate2, false, "http://127.0.0.1:18080@evil.example/", false, true,
                  true, ""},
             // The page goes elsewhere by itself: refused, and not opened either.
             Step{E::BeforeNavigate2, false, "http://evil.example/", false, false, true, ""},
             Step{E::NewWindow3, false, "http://evil.example/popup", false, false, true, ""},
             Step{E::NewWindow3, false, "file:///C:/windows/win.ini", false, true, true, ""},
             Step{E::NewWindow2, false, "", false, true, true, ""},
             // A form sending the chosen file to another host, even on a click.
             Step{E::BeforeNavigate2, false, "http://evil.example/upload", true, true, true, ""},
         })
        run.play(s);

    // Arguments that are not what the control sends still cancel.
    Played odd(Event::BeforeNavigate2, &run.top, "http://127.0.0.1:18080/ad.html", false);
    odd.params.rgvarg = &odd.args[0];
    odd.params.cArgs = 1;
    run.sink->Invoke(DISPID_BEFORENAVIGATE2, IID_NULL, 0, DISPATCH_METHOD, &odd.params, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(odd.cancel, VARIANT_TRUE);
}

TEST(NavigationSink, ALinkTheUserClicksOpensInTheirOwnBrowserRebuilt) {
    SinkRun run("http://127.0.0.1:18080/ad.html");
    using E = Event;
    for (const Step& s : {
             Step{E::BeforeNavigate2, false, "HTTP://Evil.Example/a\"b", false, true, true,
                  "http://evil.example/a%22b"},
             Step{E::NewWindow3, false, "https://fonts.example:443/x?q=<1>", false, true, true,
                  "https://fonts.example/x?q=%3C1%3E"},
             Step{E::NewWindow3, false, "http://127.0.0.1:18080/more.html", false, true, true,
                  "http://127.0.0.1:18080/more.html"},
             // A frame's link is not the user's page.
             Step{E::BeforeNavigate2, true, "http://fonts.example/", false, true, true, ""},
         })
        run.play(s);
}

// A loopback HTTP server that records each request's first line.
class Listener {
  public:
    Listener() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof a;
        bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(socket_, 8);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &size);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~Listener() {
        stop_ = true;
        thread_.join();
        closesocket(socket_);
        WSACleanup();
    }
    int port() const { return port_; }
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

  private:
    void serve() {
        while (!stop_) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(socket_, &ready);
            timeval wait{0, 50000};
            if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
            SOCKET c = accept(socket_, nullptr, nullptr);
            if (c == INVALID_SOCKET) continue;
            std::string head;
            char buf[1024];
            int n;
            while (head.find("\r\n\r\n") == std::string::npos &&
                   (n = recv(c, buf, sizeof buf, 0)) > 0)
                head.append(buf, n);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(head.substr(0, head.find("\r\n")));
            }
            const char reply[] =
                "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 2\r\n"
                "Connection: close\r\n\r\nok";
            send(c, reply, sizeof reply - 1, 0);
            closesocket(c);
        }
    }

    SOCKET socket_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

void pump_pending() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Dispatches messages until `done` holds, for at most `ms`.
template <typename F>
bool pump_until(F done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pump_pending();
    }
    return true;
}

bool has_request(Listener& l, const std::string& line) {
    for (const std::string& r : l.requests())
        if (r.rfind(line, 0) == 0) return true;
    return false;
}

// The program's own view of the system control: its navigations pass
// through the sink, so a page off the origin never reaches the network and
// the origin's page does (Wine's control fetches it, though it shows
// nothing).
TEST(WebView, TheRealControlFetchesTheOriginAndNothingElse) {
    OleInitialize(nullptr);
    Listener home, elsewhere;
    const std::string origin = "http://127.0.0.1:" + std::to_string(home.port());
    const std::string away = "http://127.0.0.1:" + std::to_string(elsewhere.port()) + "/away";
    std::vector<std::string> handed_out;
    win::NavigationHooks hooks;
    hooks.open_outside = [&](const std::string& a) { handed_out.push_back(a); };
    hooks.user_acted = [] { return true; };
    // The tests run without a display: the view sits in a message-only window.
    HWND view = win::create_web_view(HWND_MESSAGE, 1, 0, 0, 400, 300, origin + "/ad.html", hooks);
    ASSERT_NE(win::web_view_of(view), nullptr);

    win::web_view_navigate(view, away);
    EXPECT_TRUE(pump_until([&] { return !handed_out.empty(); }, 10000))
        << "the control's BeforeNavigate2 never reached the sink";
    win::web_view_navigate(view, "file:///C:/windows/win.ini");
    win::web_view_navigate(view, origin + "/ad.html");
    EXPECT_TRUE(pump_until([&] { return has_request(home, "GET /ad.html "); }, 10000));
    EXPECT_EQ(elsewhere.requests(), std::vector<std::string>{});
    EXPECT_EQ(handed_out, std::vector<std::string>{away});

    DestroyWindow(view);
    OleUninitialize();
}

// Without a hook of the test's own, a page goes out only after a click in
// that same view, and one page per click: a page navigating by itself, or
// after a click elsewhere, opens nothing.
TEST(WebView, APageGoesOutOnlyRightAfterAClickInItsView) {
    OleInitialize(nullptr);
    Listener home;
    const std::string origin = "http://127.0.0.1:" + std::to_string(home.port());
    std::vector<std::string> out_a, out_b;
    win::NavigationHooks hooks_a, hooks_b;
    hooks_a.open_outside = [&](const std::string& a) { out_a.push_back(a); };
    hooks_b.open_outside = [&](const std::string& a) { out_b.push_back(a); };
    HWND a = win::create_web_view(HWND_MESSAGE, 1, 0, 0, 400, 300, origin + "/", hooks_a);
    HWND b = win::create_web_view(HWND_MESSAGE, 2, 0, 0, 400, 300, origin + "/", hooks_b);

    PostMessageA(a, WM_LBUTTONUP, 0, 0);  // the user's click, as the queue hands it out
    pump_pending();
    win::web_view_navigate(a, "http://fonts.example/one");
    win::web_view_navigate(b, "http://fonts.example/two");
    EXPECT_TRUE(pump_until([&] { return !out_a.empty(); }, 10000));
    win::web_view_navigate(a, "http://fonts.example/three");
    win::web_view_navigate(a, origin + "/done");
    win::web_view_navigate(b, origin + "/done");
    EXPECT_TRUE(pump_until(
        [&] {
            int n = 0;
            for (const std::string& r : home.requests()) n += r.rfind("GET /done ", 0) == 0;
            return n == 2;
        },
        10000));
    EXPECT_EQ(out_a, std::vector<std::string>{"http://fonts.example/one"});
    EXPECT_EQ(out_b, std::vector<std::string>{});

    DestroyWindow(a);
    DestroyWindow(b);
    OleUninitialize();
}

}  // namespace
}  // namespace yq
