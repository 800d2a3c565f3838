// The picture of the start-up and about window: 400 x 270, drawn by the program itself.
#pragma once

#include <QPixmap>

namespace velkor::ui {

QPixmap SplashPicture();

}  // namespace velkor::ui
