// Identify against a stand-in document behind the browser's interface:
// Wine has no HTML engine, so the page automation is checked here.
#include "tools/win/identify_page.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <vector>

namespace yq {
namespace {

struct Log {
    std::vector<std::string> events;
    DWORD navigated_at = 0;
    DWORD looked_at = 0;
};

class StandInElement : public win::WebElement {
  public:
    StandInElement(Log& log, std::string id) : log_(log), id_(std::move(id)) {}
    void click() override { log_.events.push_back("click " + id_); }

  private:
    Log& log_;
    std::string id_;
};

class NoElement : public win::WebElement {
  public:
    void click() override {}
};

class StandInDocument : public win::WebDocument {
  public:
    StandInDocument(Log& log, std::vector<std::string> ids, std::string address)
        : log_(log), ids_(std::move(ids)), address_(std::move(address)) {}
    std::string address() override { return address_; }
    std::unique_ptr<win::WebElement> element_by_id(const std::string& id) override {
        if (!log_.looked_at) log_.looked_at = GetTickCount();
        log_.events.push_back("find " + id);
        for (const std::string& have : ids_)
            if (have == id) return std::make_unique<StandInElement>(log_, id);
        return std::make_unique<NoElement>();
    }

  private:
    Log& log_;
    std::vector<std::string> ids_;
    std::string address_;
};

class StandInView : public win::WebView {
  public:
    // The document shows `address`, by default the page navigated to.
    StandInView(Log& log, std::vector<std::string> ids, bool loads,
                std::optional<std::string> address = std::nullopt)
        : log_(log), ids_(std::move(ids)), loads_(loads), address_(std::move(address)) {}
    void navigate(const std::string& url) override {
        log_.events.push_back("navigate " + url);
        log_.navigated_at = GetTickCount();
        if (!address_) address_ = url;
    }
    bool loaded() override { return loads_; }
    std::unique_ptr<win::WebDocument> document() override {
        return std::make_unique<StandInDocument>(log_, ids_, address_.value_or(""));
    }

  private:
    Log& log_;
    std::vector<std::string> ids_;
    bool loads_;
    std::optional<std::string> address_;
};

TEST(Identify, ClicksTheUploadThenTheSubmitThenShowsTheWindow) {
    Log log;
    StandInView view(log, {"uploaded_file", "forward"}, true);
    identify(view, "http://127.0.0.1/identify/", [&] { log.events.push_back("show"); });
    EXPECT_EQ(log.events, (std::vector<std::string>{"navigate http://127.0.0.1/identify/",
                                                    "find uploaded_file", "click uploaded_file",
                                                    "find forward", "click forward", "show"}));
    // A page that has loaded is still given the floor of the wait.
    EXPECT_GE(log.looked_at - log.navigated_at, kIdentifyWaitFloorMs - 20);
}

TEST(Identify, MissingElementsAndAPageThatNeverLoadsStillShowTheWindow) {
    Log log;
    StandInView view(log, {"forward"}, false);
    identify(view, "http://x/", [&] { log.events.push_back("show"); });
    EXPECT_EQ(log.events, (std::vector<std::string>{"navigate http://x/", "find uploaded_file",
                                                    "find forward", "click forward", "show"}));
    // Waited for the page up to the ceiling, not for ever.
    EXPECT_GE(log.looked_at - log.navigated_at, kIdentifyWaitCeilingMs - 20);
    EXPECT_LT(log.looked_at - log.navigated_at, kIdentifyWaitCeilingMs + 2000);
}

// The page has ended up on another origin (a redirect, a script) or was
// never a web page: its elements are not touched, so no chooser opens and
// no picture is sent; the window is still shown. The site's own answer
// page, on the same origin, is clicked.
TEST(Identify, ClicksOnlyAPageOfTheStartPagesOrigin) {
    const std::string start = "http://127.0.0.1:18080/identify/";
    for (const char* elsewhere :
         {"http://evil.example/identify/", "https://127.0.0.1:18080/identify/",
          "http://127.0.0.1:18081/identify/", "http://127.0.0.1:18080@evil.example/identify/",
          "file:///C:/windows/win.ini", "about:blank", ""}) {
        Log log;
        StandInView view(log, {"uploaded_file", "forward"}, true, elsewhere);
        identify(view, start, [&] { log.events.push_back("show"); });
        EXPECT_EQ(log.events, (std::vector<std::string>{"navigate " + start, "show"})) << elsewhere;
    }
    Log log;
    StandInView view(log, {"uploaded_file", "forward"}, true, "HTTP://127.0.0.1:18080/x?y");
    identify(view, start, [] {});
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"navigate " + start, "find uploaded_file",
                                        "click uploaded_file", "find forward", "click forward"}));
}

}  // namespace
}  // namespace yq
