// The credits window: a dialog with the shell's name, version and makers.
#include "app/application.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/statictext.h"

namespace {

// Six lines; byte 3 centres a line.
constexpr const char creditsText[] =
    "\n"
    "\x03Kelmo magazine shell\n"
    "\x03Version 1.0\n"
    "\n"
    "\x03" "Code by Quillo\n";

}  // namespace

void cApplication::showCredits() {
    cDialog* dialog = new cDialog(0, 0, 299, 199, "Credits");
    dialog->options |= ofCentreX | ofCentreY;
    cButton* ok = new cButton(0, 175, 99, 194, "O&K", cmCancel, 0);
    ok->options |= ofCentreX;
    dialog->insert(ok);
    cStaticText* text = new cStaticText(0, 20, dialog->extentX - 10, dialog->extentY - 30, creditsText);
    text->options |= ofCentreX;
    dialog->insert(text);
    insert(dialog);
    dialog->execute();
    destroy(dialog);
}
