#pragma once

#include <QDateTime>
#include <QFrame>

#include <optional>

class QLabel;

namespace kestrand {

// The navy row under the drop-down: the live price's text at the left, the
// refresh button at the right. It writes every word the trader reads there,
// the tool tip's included, from what the window tells it; once live data is
// known to be missing the text stays red for the rest of the run.
class PriceRow : public QFrame
{
    Q_OBJECT

public:
    // What the row says.
    enum class State {
        NothingChosen, // no asset picked yet
        HeadingChosen, // a group heading picked: the trader is asked for an asset
        Price,         // a price came for the asset chosen
        PriceError,    // the asset chosen has no price this time
        NoLiveData,    // no price can be fetched in this run
    };

    // Why a request brought no price.
    enum class Failure {
        None,
        Timeout,         // no whole answer within the time limit
        Network,         // no connection to the price service
        TooManyRequests, // the service refused
        ServiceError,    // the service failed, with its HTTP status
        NoPrice,         // the answer held none, with its HTTP status
    };

    // What the text alone cannot say, as the tool tip tells it.
    struct Detail
    {
        enum class Said {
            Nothing,
            Received,    // the price shown came at `at`
            Failed,      // failure came at `at`; the next try at next_try, if known
            Offline,     // no network since `at`
            NoAnswerYet, // the request sent is still under way
        };
        Said said = Said::Nothing;
        QDateTime at = {};
        Failure failure = Failure::None;
        int http_status = 0;
        QDateTime next_try = {};
        // A price no longer shown as live: the last one, and when it came.
        std::optional<double> last_price = {};
        QDateTime last_received = {};
    };

    explicit PriceRow(QWidget *parent = nullptr);

    void show_state(kestrand::PriceRow::State state, double price);
    void set_detail(const kestrand::PriceRow::Detail &detail);
    // Said at once where the trader looks, as a click gave no new price.
    void show_held_back(const kestrand::PriceRow::Detail &detail);

signals:
    void refresh_clicked();

private:
    QLabel *m_lbl_price = nullptr;
};

} // namespace kestrand
