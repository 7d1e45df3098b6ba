// cApplication: the one top-level view, with the main menu or an open section,
// the status line along the bottom, and the music players.
#pragma once
#include <cstdint>

#include "app/sections.h"
#include "ui/desktop.h"

class cCollection;
class cContentsView;
class cImageButton;
class cStatusLine;

// The main menu's panel: the status colour behind five picture buttons.
class cMenuPanel : public cGroup {
public:
    using cGroup::cGroup;
    void draw() override;
};

class cApplication : public cDesktop {
public:
    cCollection* players = nullptr;         // owned, of cMusicPlayer
    cMenuPanel* menuPanel = nullptr;        // a child while the menu is shown
    cImageButton* toMainButton = nullptr;   // a child while a section is open
    cContentsView* contentsView = nullptr;  // a child while a section is open
    cStatusLine* statusLine = nullptr;      // a child for the whole life

    cApplication();
    ~cApplication() override;

    void draw() override;
    void handleEvent(cEvent& event) override;

    void openSection(const char* contentsPage, const char* firstPage);
    void returnToMenu();
    // Runs the credits window until its OK button closes it.
    void showCredits();
};

// The one application, from start-up to shut-down.
extern cApplication* application;
// True while the main menu is on screen.
extern bool menuShown;

// Builds the main-menu panel and inserts it into the application.
void buildMainMenu();
