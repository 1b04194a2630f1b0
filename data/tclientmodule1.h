#pragma once

#include <QObject>

namespace orvia {

// The data module: owner of every dataset, the provider connection and the server-method proxy
// for the whole run. Its datasets and rules are added by the data-access layer.
class TClientModule1 : public QObject {
    Q_OBJECT
public:
    explicit TClientModule1(QObject *parent = nullptr);
};

} // namespace orvia
