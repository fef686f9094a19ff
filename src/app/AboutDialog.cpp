#include "app/AboutDialog.h"

#include "app/ProductNames.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About"));
    setObjectName(QStringLiteral("AboutDialog"));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(QIcon(QStringLiteral(":/app/sonagrove.svg")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    auto* product = new QLabel(QLatin1String(ProductLine), this);
    product->setObjectName(QStringLiteral("product"));
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    auto* author = new QLabel(tr("Written by the Sonagrove developers"), this);
    author->setObjectName(QStringLiteral("author"));
    auto* purpose = new QLabel(tr("Vowel sound analyser"), this);
    purpose->setObjectName(QStringLiteral("purpose"));

    auto* credits = new QPlainTextEdit(this);
    credits->setObjectName(QStringLiteral("credits"));
    credits->setReadOnly(true);
    credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    credits->setPlainText(CreditsText());
    credits->setMinimumSize(420, 200);

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* lines = new QVBoxLayout;
    lines->addWidget(product);
    lines->addWidget(author);
    lines->addWidget(purpose);
    lines->addStretch();
    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    head->addLayout(lines, 1);
    head->addWidget(ok, 0, Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(credits, 1);
}

QString AboutDialog::CreditsText()
{
    QFile file(QStringLiteral(":/app/credits.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}
