// Where the child windows stand, kept with a problem file: before a save the places, the stacking order,
// the active window and the maximised state of every child window that exists are put into
// WindowPlacements (which the file's window section stores); after a problem file was read, the windows
// are placed and shown again in the stored stacking order.
#pragma once

class QMdiArea;
class QMdiSubWindow;

namespace qor::shell {

// The window tag of a child window of the area (1 Equations .. 11 Debug); 0 for any other.
int TagOfSubWindow(const QMdiSubWindow* sub);
// Records the places of the area's child windows into WindowPlacements and ActiveChildWindow.
void RecordWindowPlaces(QMdiArea& area);
// After a problem file was read: every window is placed where WindowPlacements says (stored sizes of 50
// pixels or less keep the window's own), all are hidden, and those with a stacking value are shown,
// the lowest in the stack first, so that the stored topmost window ends on top and active. A window
// larger than the area cascades the windows; otherwise the active window is maximised when it was. When
// the file showed no window, the Equations window is shown.
void ArrangeWindowsAfterRead(QMdiArea& area);
// Windows > Cascade: the windows in view are cascaded, each at a usable size (a window whose own size
// hint is small, as a plot's, is never left a bare title bar): at least three fifths of the area's
// width and half its height, as far as the area holds it from the window's place.
void CascadeWindows(QMdiArea& area);

}  // namespace qor::shell
