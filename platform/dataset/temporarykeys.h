#pragma once

#include "platform/dataset/dataset.h"

namespace orvia::dataset {

// The per-dataset counter of temporary keys for rows the server has not saved yet: −1, −2, …
// until reset. Attach it to a dataset and every new row gets the next key.
class TemporaryKeys : public QObject {
    Q_OBJECT
public:
    TemporaryKeys(Dataset *dataset, const QString &keyField)
        : QObject(dataset), m_dataset(dataset), m_field(keyField)
    {
        connect(dataset, &Dataset::newRecord, this, &TemporaryKeys::assign);
    }

    int next() const { return m_next; }
    void reset() { m_next = -1; }

private:
    void assign()
    {
        // The key is read-only except for this one write.
        m_dataset->setFieldReadOnly(m_field, false);
        m_dataset->setInteger(m_field, m_next--);
        m_dataset->setFieldReadOnly(m_field, true);
    }

    Dataset *m_dataset;
    QString m_field;
    int m_next = -1;
};

} // namespace orvia::dataset
