#include "platform/web/navigation_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace yq {
namespace {

using K = NavigationKind;
using V = NavigationVerdict;

const NavigationRule kAdStrip("http://127.0.0.1:18080/ad.html");

TEST(NavigationRule, LoadsPagesAndFramesOfTheHomeOriginOnly) {
    for (const char* same :
         {"http://127.0.0.1:18080/ad.html", "HTTP://127.0.0.1:18080",
          "http://127.0.0.1:18080/identify/?a=1#top", "about:blank", "ABOUT:BLANK"}) {
        EXPECT_EQ(kAdStrip.decide(same, K::Page, false).verdict, V::Load) << same;
        EXPECT_EQ(kAdStrip.decide(same, K::Frame, true).verdict, V::Load) << same;
    }
    // Default ports fold; scheme and host compare without case, nothing else does.
    const NavigationRule site("https://Fonts.Example/identify/");
    EXPECT_TRUE(site.on_origin("https://fonts.example:443/x"));
    EXPECT_TRUE(site.on_origin("HTTPS://FONTS.EXAMPLE/"));
    EXPECT_TRUE(site.on_origin("https://fonts.example:0443"));
    for (const char* other :
         {"http://fonts.example/", "https://fonts.example:8443/", "https://fonts.example./",
          "https://www.fonts.example/", "https://fonts.example.evil/", "about:blank"})
        EXPECT_FALSE(site.on_origin(other)) << other;
    EXPECT_FALSE(kAdStrip.on_origin("http://localhost:18080/"));
    EXPECT_FALSE(kAdStrip.on_origin("http://2130706433:18080/"));
    EXPECT_TRUE(NavigationRule("http://[::1]:8080/").on_origin("http://[::1]:8080/a"));
    // A home page that is no http(s) address leaves nothing to load.
    const NavigationRule none("file:///C:/ad.html");
    EXPECT_EQ(none.decide("file:///C:/ad.html", K::Page, false).verdict, V::Refuse);
    EXPECT_EQ(none.decide("http://127.0.0.1/", K::Frame, false).verdict, V::Refuse);
    EXPECT_EQ(none.decide("about:blank", K::Frame, false).verdict, V::Load);
}

TEST(NavigationRule, RefusesOtherSchemesAndAddressesThatHideTheirHost) {
    const std::string overlong = "http://127.0.0.1:18080/" + std::string(kMaxAddressBytes, 'a');
    // Short enough as given, too long once its bytes are escaped.
    const std::string overlong_rebuilt = "http://evil.example/" + std::string(1400, '\xB4');
    const std::vector<std::string> hostile = {
        "file:///C:/windows/win.ini", "FILE://c:\\boot.ini", "\\\\server\\share\\x.html",
        "C:\\windows\\win.ini", "javascript:alert(1)", "JavaScript:top.location='x'",
        "vbscript:msgbox", "about:srcdoc", "about:blank#x", "about:home",
        "res://ieframe.dll/navcancl.htm", "mk:@MSITStore:C:\\x.chm::/a.htm", "data:text/html,<b>",
        "mailto:a@b", "ftp://127.0.0.1:18080/", "//127.0.0.1:18080/", "/ad.html", "",
        "http:", "http:127.0.0.1:18080/", "http:/127.0.0.1:18080/", "http:\\\\127.0.0.1:18080/",
        "http:///127.0.0.1:18080/",
        // userinfo and backslash tricks that end on another host
        "http://127.0.0.1:18080@evil.example/", "http://user:pw@127.0.0.1:18080/",
        "http://evil.example\\@127.0.0.1:18080/", "http://127.0.0.1:18080\\@evil.example/",
        "http://127.0.0.1:18080\\..\\x",
        // percent-encoded and foreign bytes in the host
        "http://127.0.0.1%3A18080/", "http://%31%32%37.0.0.1:18080/",
        "http://127.0.0.1%2f@evil.example/", "http://\xe4\xb8\xad.example/",
        "http://evil.example%00.127.0.0.1/",
        // spaces and control bytes browsers would drop
        " http://127.0.0.1:18080/", "http://127.0.0.1:18080/a b", "java\tscript:alert(1)",
        "http://127.0.0.1:18080\t/", "http://127.0.0.1:18080/\nx",
        std::string("http://127.0.0.1:18080\0@evil/", 29),
        // empty and malformed hosts and ports
        "http://", "http://:18080/", "http://127.0.0.1:/", "http://127.0.0.1:0/",
        "http://127.0.0.1:65536/", "http://127.0.0.1:1808x/", "http://127.0.0.1:18080:80/",
        "http://127.0.0.1:+80/", "http://a..b/", "http://.a/", "http://a./", "http://[::1/",
        "http://[]/", "http://[1.2.3.4]/", "http://[::1]x/", "http://[::1]:/", "http://[::g]/",
        overlong, overlong_rebuilt};
    for (const std::string& bad : hostile) {
        for (K kind : {K::Page, K::Frame, K::NewWindow})
            EXPECT_EQ(kAdStrip.decide(bad, kind, false).verdict, V::Refuse) << bad;
        EXPECT_FALSE(parse_http_address(bad)) << bad;
    }
}

TEST(NavigationRule, HandsPagesTheUserAskedForToTheirBrowserRebuilt) {
    struct Case {
        std::string address;
        K kind;
        bool posts;
        V verdict;
        std::string outside;
    };
    for (const Case& c : {
             Case{"http://evil.example/", K::Page, false, V::OpenOutside, "http://evil.example/"},
             Case{"HTTPS://Evil.Example:443", K::Page, false, V::OpenOutside,
                  "https://evil.example/"},
             Case{"http://evil.example:8080?q", K::Page, false, V::OpenOutside,
                  "http://evil.example:8080/?q"},
             // A form that sends data (the chosen picture) elsewhere goes nowhere.
             Case{"http://evil.example/upload", K::Page, true, V::Refuse, ""},
             Case{"http://evil.example/", K::Frame, false, V::Refuse, ""},
             // A new window is never made, not even for the origin's own pages.
             Case{"http://127.0.0.1:18080/more.html", K::NewWindow, false, V::OpenOutside,
                  "http://127.0.0.1:18080/more.html"},
             Case{"about:blank", K::NewWindow, false, V::Refuse, ""},
             // Quotes and shell metacharacters leave as escapes; escapes stay.
             Case{"https://evil.example/p?q=\"x\"&y=<1>|^`{}#f%41%zz", K::NewWindow, false,
                  V::OpenOutside,
                  "https://evil.example/p?q=%22x%22&y=%3C1%3E%7C%5E%60%7B%7D#f%41%25zz"},
             Case{"http://evil.example/\xe5\xad\x97", K::Page, false, V::OpenOutside,
                  "http://evil.example/%E5%AD%97"},
             Case{"http://[::1]:8080/x", K::Page, false, V::OpenOutside, "http://[::1]:8080/x"},
         }) {
        NavigationDecision d = kAdStrip.decide(c.address, c.kind, c.posts);
        EXPECT_EQ(d.verdict, c.verdict) << c.address;
        EXPECT_EQ(d.outside_address, c.outside) << c.address;
        if (d.verdict != V::OpenOutside) continue;
        // What goes out reads back as the same address, and is rebuilt the same.
        std::optional<HttpAddress> again = parse_http_address(d.outside_address);
        ASSERT_TRUE(again) << d.outside_address;
        EXPECT_EQ(address_text(*again), d.outside_address);
    }
}

TEST(GestureGate, LetsOnePageOutPerRecentInput) {
    GestureGate gate;
    EXPECT_TRUE(gate.admit(5000, 5000 + kGestureMs));
    EXPECT_FALSE(gate.admit(5000, 5100));                   // the same click again
    EXPECT_FALSE(gate.admit(7000, 7000 + kGestureMs + 1));  // too long ago
    EXPECT_TRUE(gate.admit(7000, 7200));
    EXPECT_TRUE(gate.admit(0xFFFFFF00u, 0x10u));   // across the tick's wrap
    EXPECT_FALSE(gate.admit(0x10u, 0xFFFFFF00u));  // an input "after" now
}

}  // namespace
}  // namespace yq
