#pragma once

#include <QString>

namespace orvia {

// The blob store container of an account's recordings and login code files: "ljud" + the
// account id + its check value. The program and the server both name it so.
QString soundContainerOf(int anvid);

} // namespace orvia
