// The connection lamp and the logo canvases.
#include <QPixmap>

#include "../link/lamp.h"
#include "controls.h"
#include "pictures.h"

void SetCanvasBackdrop(Canvas* canvas, const QPixmap* picture, int code)
{
    if (!canvas) return;
    if (code == lamp::CallersPicture) {
        canvas->setBackdrop(picture);  // white made transparent by the canvas
    } else if (code >= lamp::Green && code <= lamp::Red) {
        // The link sets the indicator for every burst of bytes; showing the lamp that
        // is already shown would only cost a repaint.
        const QPixmap* lamp = IndicatorPicture(code);
        if (code == canvas->backdropCode() && canvas->hasBackdrop() == (lamp != nullptr)) return;
        canvas->setBackdrop(lamp);
    } else {
        return;  // an unknown code leaves the canvas as it is
    }
    canvas->setBackdropCode(code);
}
