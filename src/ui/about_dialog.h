#pragma once
#include <QDialog>
#include <QUrl>
#include <functional>

#include "app/app_context.h"

class QLabel;

namespace varnisto {

// The first page of the user manual shipped with the program, as a file address.
QUrl manual_url(const SharedState& state);

// The about box: product, version and document codes, our logo and the maker's web address.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(AppContext& ctx, QWidget* parent = nullptr);

    // Opens an address in the browser; tests replace it so nothing is ever opened.
    std::function<void(const QString&)> open_url;
    // Opens the maker's home page (the logo and the web-address label).
    void Open_Home_Page();
    // Opens the user manual (the manual link).
    void Open_Manual();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext& ctx_;
    QLabel* I_Logo_;
    QLabel* L_Web_;
    QLabel* L_Manual_;
};

}  // namespace varnisto
