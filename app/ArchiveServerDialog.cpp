/*
 * Builds a form that edits one ArchiveServer. The name and protocol rows are shared, followed by
 * two sub-forms, one for DIMSE and one for DICOMweb, and showKind keeps only the one for the
 * chosen protocol visible. server() reads back the name plus only the fields of the selected
 * protocol. OK stays disabled while the name is blank.
 */
#include "app/ArchiveServerDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Makes a line edit with the given text, object name and parent; the parent owns it.
QLineEdit* serverField(const QString& objectName, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

}  // namespace

ArchiveServerDialog::ArchiveServerDialog(const ArchiveServer& server, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Archive Server"));
    name_ = serverField(QStringLiteral("serverName"), server.name, this);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("serverKind"));
    kind_->addItems({QStringLiteral("DIMSE (C-FIND, C-GET)"), QStringLiteral("DICOMweb (QIDO-RS, WADO-RS)")});
    // Combo index 0 stands for Dimse and 1 for DicomWeb; showKind and server() rely on this order.
    kind_->setCurrentIndex(server.kind == ArchiveServer::Kind::Dimse ? 0 : 1);

    dimseFields_ = new QWidget(this);
    auto* dimse = new QFormLayout(dimseFields_);
    // No extra margins inside the dialog's layout for the nested form.
    dimse->setContentsMargins({});
    calledAETitle_ = serverField(QStringLiteral("calledAETitle"), server.calledAETitle, dimseFields_);
    // Sixteen characters is the most a DICOM AE title holds.
    calledAETitle_->setMaxLength(16);
    host_ = serverField(QStringLiteral("host"), server.host, dimseFields_);
    port_ = new QSpinBox(dimseFields_);
    port_->setObjectName(QStringLiteral("port"));
    port_->setRange(1, 65535);
    // A port of 0 means unset and is shown as 104, the standard DICOM port. The spin box range of
    // 1 to 65535 cannot hold 0.
    port_->setValue(server.port ? server.port : 104);
    dimse->addRow(QStringLiteral("AE title:"), calledAETitle_);
    dimse->addRow(QStringLiteral("Host:"), host_);
    dimse->addRow(QStringLiteral("Port:"), port_);

    webFields_ = new QWidget(this);
    auto* web = new QFormLayout(webFields_);
    web->setContentsMargins({});
    baseURL_ = serverField(QStringLiteral("baseURL"), server.baseURL, webFields_);
    baseURL_->setPlaceholderText(QStringLiteral("http://host:8042/dicom-web"));
    user_ = serverField(QStringLiteral("user"), server.user, webFields_);
    secret_ = serverField(QStringLiteral("secret"), server.secret, webFields_);
    // The password or token is masked as it is typed.
    secret_->setEchoMode(QLineEdit::Password);
    secretIsToken_ = new QCheckBox(QStringLiteral("Bearer token instead of a password"), webFields_);
    secretIsToken_->setObjectName(QStringLiteral("secretIsToken"));
    secretIsToken_->setChecked(server.secretIsToken);
    web->addRow(QStringLiteral("Base URL:"), baseURL_);
    web->addRow(QStringLiteral("User:"), user_);
    web->addRow(QStringLiteral("Password:"), secret_);
    // An empty label puts the check box in the field column under the password.
    web->addRow(QString(), secretIsToken_);

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Name:"), name_);
    top->addRow(QStringLiteral("Protocol:"), kind_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(dimseFields_);
    layout->addWidget(webFields_);
    layout->addWidget(buttons);
    // Changing the protocol swaps which sub-form is visible.
    connect(kind_, &QComboBox::currentIndexChanged, this, &ArchiveServerDialog::showKind);
    // Trimming keeps OK disabled for a name of only spaces. The check runs once below to set the
    // initial state, and again on each edit.
    const auto okOnlyWithName = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!name_->text().trimmed().isEmpty());
    };
    connect(name_, &QLineEdit::textChanged, this, okOnlyWithName);
    okOnlyWithName();
    // Makes the starting visibility match the server's kind.
    showKind();
}

void ArchiveServerDialog::showKind() {
    const bool dimse = kind_->currentIndex() == 0;
    dimseFields_->setVisible(dimse);
    webFields_->setVisible(!dimse);
}

// Fields of the protocol that is not selected stay at their defaults in the result. So switching a
// DIMSE server to DICOMweb drops its AE title, host and port.
ArchiveServer ArchiveServerDialog::server() const {
    ArchiveServer s;
    s.name = name_->text().trimmed();
    s.kind = kind_->currentIndex() == 0 ? ArchiveServer::Kind::Dimse : ArchiveServer::Kind::DicomWeb;
    if (s.kind == ArchiveServer::Kind::Dimse) {
        s.calledAETitle = calledAETitle_->text().trimmed();
        s.host = host_->text().trimmed();
        s.port = static_cast<quint16>(port_->value());
    } else {
        s.baseURL = baseURL_->text().trimmed();
        s.secretIsToken = secretIsToken_->isChecked();
        // In token mode the user name is dropped. The secret is taken untrimmed.
        s.user = s.secretIsToken ? QString() : user_->text().trimmed();
        s.secret = secret_->text();
    }
    return s;
}
