/*
 * Builds a dialog with a picture, the product name, a version line and an OK button stacked in one
 * column.
 */
#include "app/taboutbox.h"

#include "app/mainwindowtexts.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvia {

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(texts::aboutCaption);
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(QIcon(QStringLiteral(":/orvia/startpage.svg")).pixmap(240, 146));
    picture->setAlignment(Qt::AlignCenter);
    auto *product = new QLabel(texts::aboutProduct, this);
    product->setObjectName(QStringLiteral("ProductName"));
    // Starting from the label's own font keeps its family; just the weight and size change.
    QFont f = product->font();
    f.setBold(true);
    f.setPointSizeF(12);
    product->setFont(f);
    product->setAlignment(Qt::AlignCenter);
    // Has no text until setVersionText() is called, so the caller supplies the version.
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("Version"));
    m_version->setAlignment(Qt::AlignCenter);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    // accept() hides the dialog and gives the result Accepted; it does not by itself delete the
    // object.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(picture);
    layout->addWidget(product);
    layout->addWidget(m_version);
    layout->addWidget(ok, 0, Qt::AlignCenter);
}

void TAboutBox::setVersionText(const QString &text)
{
    m_version->setText(text);
}

} // namespace orvia
