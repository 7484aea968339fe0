// The about box with the version history, and the information dialog that
// closes itself.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

class QListWidget;

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    ~CAboutDlg() override;

    QListWidget* HistoryList() const { return m_historyList; }

private:
    QListWidget* m_historyList = nullptr;
};

class CInfoDlg : public QDialog {
    Q_OBJECT
public:
    CInfoDlg(const QString& text, unsigned int elapse, QWidget* parent);
    ~CInfoDlg() override;

    QString Text() const { return m_text; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnTimer();

    QString m_text;
    unsigned int m_elapse;
    QTimer m_timer;
    bool m_timerStarted = false;
};

// Runs the information dialog modally until it closes itself after
// `elapse` milliseconds, or the user closes it earlier.
void ShowInfoDialog(const QString& text, QWidget* parent, unsigned int elapse);
