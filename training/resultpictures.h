#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

namespace orvia {

// The "FK" column of the result grids: [0] a wrong answer without category, [1] with one.
const QList<QIcon> &categoryPictures();
// The picture in the title of the result printouts.
QImage reportLogo();

} // namespace orvia
