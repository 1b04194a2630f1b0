#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QStringList>

namespace orvia {

// The "FK" column of the result grids: [0] a wrong answer without category, [1] with one.
const QList<QIcon> &categoryPictures();
// What each picture says, for screen readers.
QStringList categoryPictureNames();
// The picture in the title of the result printouts.
QImage reportLogo();

} // namespace orvia
