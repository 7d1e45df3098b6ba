// cApplicationHost: the application as the reading features see it.
#pragma once

#include "app/readinghost.h"

// Gives the reading features an interface to the application. It holds only a reference, so a host
// can be made for a single event but must not outlive its application.
class cApplication;

class cApplicationHost : public cReadingHost {
public:
    explicit cApplicationHost(cApplication& app) : app(app) {}

    cContentsView* shownContents() override;
    void openSection(const char* contentsPage, const char* firstPage) override;
    void returnToMenu() override;
    void showStatusBriefly(const char* text, uint32_t ms) override;
    cDesktop& desktop() override;

private:
    cApplication& app;
};
