#pragma once

#include "network/ArchiveServer.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Asks for one archive server: its name and kind, then the AE title, host and port of a
// DIMSE peer or the base URL, user and password (or token) of a DICOMweb service.
class ArchiveServerDialog : public QDialog {
    Q_OBJECT

public:
    explicit ArchiveServerDialog(const ArchiveServer& server, QWidget* parent = nullptr);

    ArchiveServer server() const;

private:
    void showKind();

    QLineEdit* name_;
    QComboBox* kind_;
    QLineEdit* calledAETitle_;
    QLineEdit* host_;
    QSpinBox* port_;
    QLineEdit* baseURL_;
    QLineEdit* user_;
    QLineEdit* secret_;
    QCheckBox* secretIsToken_;
    QWidget* dimseFields_;
    QWidget* webFields_;
};
