/*
 * Draws the server's generated pictures as PNG bytes, and runs all painting on one thread. A
 * server thread asks Pictures::png for a name. png checks its cache, parses and checks the name,
 * and asks the title lookup for the text. It then hands render to MainThread::call, which queues a
 * job and blocks until the loop on the main thread has run it. Finished bytes are cached under the
 * name, so after the first request a valid name is served without painting. MainThread::loop must
 * be running for call to return anything but false, and quit ends it.
 */
#include "Pictures.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>

// The job lives in this frame and only its address is queued, so call must not return while the
// loop may still touch it. The wait below keeps to that. When quit came first, call returns false
// at once.
bool MainThread::call(const std::function<void()> &fn)
{
    Job job{fn};
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_quit)
        return false;
    m_jobs.push_back(&job);
    m_wake.notify_all();
    // A job the loop has taken runs to its end even when the loop is told to stop meanwhile: its
    // function writes into the caller's frame.
    m_finished.wait(lock, [&] { return job.done || (m_quit && !job.running); });
    if (!job.done) {
        // The loop stopped first: take the job back if it never ran.
        for (auto it = m_jobs.begin(); it != m_jobs.end(); ++it)
            if (*it == &job) {
                m_jobs.erase(it);
                break;
            }
    }
    // True only when the loop finished fn; a job taken back from the queue never ran, and reports
    // false.
    return job.done;
}

// Runs jobs one at a time in queue order. The lock is dropped while fn runs, so callers can queue
// and quit can be set meanwhile. done is set only after relocking, and that is what the callers'
// wait reads.
void MainThread::loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_quit || !m_jobs.empty(); });
        // Once quit is set, jobs still queued are left for their callers to take back; none of
        // them runs.
        if (m_quit)
            break;
        Job *job = m_jobs.front();
        m_jobs.pop_front();
        job->running = true;
        lock.unlock();
        job->fn();
        lock.lock();
        job->done = true;
        m_finished.notify_all();
    }
    // Wakes callers whose jobs were left queued, so they see m_quit and return false.
    m_finished.notify_all();
}

// Wakes both the loop and every waiting caller; a caller whose job is running keeps waiting until
// the loop marks it done.
void MainThread::quit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
    m_wake.notify_all();
    m_finished.notify_all();
}

namespace {

// Spreads seeds around the hue circle in steps of 47 degrees: seed 10 gives 470 % 360 = 110.
QColor hue(long long seed, int s, int v)
{
    return QColor::fromHsv(int((seed * 47) % 360), s, v);
}

QFont font(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A background of two colours with a few soft shapes, different for every seed.
void paintBackground(QPainter &p, const QSize &size, long long seed)
{
    // The gradient runs from the top left towards a point 30% across the bottom edge, from a light
    // hue of the seed to a darker hue three seeds on.
    QLinearGradient g(0, 0, size.width() * 0.3, size.height());
    g.setColorAt(0, hue(seed, 140, 230));
    g.setColorAt(1, hue(seed + 3, 200, 90));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        QColor c = hue(seed + i * 5, 90, 255);
        c.setAlpha(60);
        p.setBrush(c);
        // The radius is a third, a quarter or a fifth of the width, chosen by (seed + i) % 3, and
        // the modulo folds the centre into the picture. For width 240, seed 7 and i 0: r = 240 / 4
        // = 60 and x = 259 % 240 = 19.
        const int r = size.width() / (3 + (seed + i) % 3);
        const int x = int((seed * 37 + i * 71) % size.width());
        const int y = int((seed * 53 + i * 97) % size.height());
        // Odd shapes are circles and even ones rectangles two thirds as tall as they are wide,
        // both centred on (x, y).
        if (i % 2)
            p.drawEllipse(QPoint(x, y), r, r);
        else
            p.drawRect(x - r / 2, y - r / 3, r, r * 2 / 3);
    }
}

// The text is drawn twice: first a translucent black copy two pixels down and right as a shadow,
// then white on top. Both copies wrap words inside box.
void paintText(QPainter &p, const QRect &box, const QString &text, int pixels, Qt::Alignment align)
{
    p.setFont(font(pixels));
    p.setPen(QColor(0, 0, 0, 120));
    p.drawText(box.translated(2, 2), int(align) | Qt::TextWordWrap, text);
    p.setPen(Qt::white);
    p.drawText(box, int(align) | Qt::TextWordWrap, text);
}

QByteArray render(const std::string &kind, long long id, long long sub, const QString &title)
{
    // Sizes by kind; any other kind, poster included, keeps 240 by 320.
    QSize size(240, 320);
    if (kind == "hot")
        size = QSize(480, 720);
    else if (kind == "prom" || kind == "banner")
        size = QSize(640, 300);
    else if (kind == "still")
        size = QSize(320, 180);
    else if (kind == "act")
        size = QSize(640, 290);
    else if (kind == "actbig")
        size = QSize(640, 960);
    else if (kind == "splash")
        size = QSize(640, 1136);

    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The seed mixes id and sub, so each still of a movie gets its own background: poster_12 gets
    // 84 and still_12_3 gets 87. A splash's seed is shifted by 100 from other kinds with the same
    // id.
    paintBackground(p, size, id * 7 + sub + (kind == "splash" ? 100 : 0));
    const int w = size.width(), h = size.height();

    if (kind == "poster" || kind == "hot") {
        p.setPen(QPen(QColor(255, 255, 255, 160), w / 60));
        p.setBrush(Qt::NoBrush);
        p.drawRect(w / 16, w / 16, w - w / 8, h - w / 8);
        paintText(p, QRect(w / 10, h / 2, w - w / 5, h / 3), title, w / 8, Qt::AlignHCenter | Qt::AlignTop);
        p.setFont(font(w / 18, false));
        p.setPen(QColor(255, 255, 255, 200));
        // The hot pager crops the picture's top and bottom and draws its page dots at the
        // bottom: its label sits higher, inside what shows and above the dots.
        const int labelTop = kind == "hot" ? h * 71 / 100 : h - h / 8;
        p.drawText(QRect(0, labelTop, w, h / 12), Qt::AlignCenter,
                   kind == "hot" ? QStringLiteral("热映中") : QStringLiteral("Corvina"));
    } else if (kind == "prom" || kind == "banner") {
        paintText(p, QRect(w / 12, 0, w - w / 6, h * 2 / 3), title, h / 6, Qt::AlignLeft | Qt::AlignVCenter);
        p.setFont(font(h / 12, false));
        p.setPen(Qt::white);
        p.drawText(QRect(w / 12, h * 2 / 3, w - w / 6, h / 4), Qt::AlignLeft | Qt::AlignTop,
                   kind == "prom" ? QStringLiteral("精彩推荐 · 点播到客厅") : QStringLiteral("院线大片 · 客厅首映"));
    } else if (kind == "still") {
        paintText(p, QRect(0, 0, w, h), QStringLiteral("%1\n剧照 %2").arg(title).arg(sub), h / 8, Qt::AlignCenter);
    } else if (kind == "act" || kind == "actbig") {
        paintText(p, QRect(w / 12, h / 8, w - w / 6, h * 3 / 4), title, kind == "act" ? h / 7 : w / 10,
                  Qt::AlignCenter);
    } else { // splash
        paintText(p, QRect(0, h / 3, w, h / 6), QStringLiteral("Corvina"), w / 7, Qt::AlignCenter);
        paintText(p, QRect(0, h / 2, w, h / 8), title, w / 14, Qt::AlignCenter);
    }
    p.end();

    // Encodes into memory through a QBuffer over bytes; PNG is the only format written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The cache is checked first, under its own lock. Only names that passed the checks below are ever
// stored, so a hit needs no parsing.
bool Pictures::png(const std::string &name, std::string &bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_cache.find(name);
        if (it != m_cache.end()) {
            bytes = it->second;
            return true;
        }
    }
    // kind_id or kind_id_sub
    char kindBuf[16] = {};
    long long id = 0, sub = 0;
    // %15[a-z] stops at the first non-letter and fits the 16-byte buffer with its terminator.
    // parts counts the fields read: 2 for "poster_12", 3 for "still_3_2".
    const int parts = std::sscanf(name.c_str(), "%15[a-z]_%lld_%lld", kindBuf, &id, &sub);
    if (parts < 2 || id <= 0)
        return false;
    const std::string kind = kindBuf;
    // Only stills take a sub number: "poster_12_3" reads three parts and is refused, and so is
    // "still_3" with two.
    if (kind == "still" ? parts != 3 : parts != 2)
        return false;
    // sscanf ignores trailing text and accepts leading zeros, so the name is rebuilt from what was
    // read and must match exactly. "poster_12x" and "poster_012" both fail here.
    if (name != kind + "_" + std::to_string(id) + (kind == "still" ? "_" + std::to_string(sub) : ""))
        return false;
    // The lookup decides whether the thing pictured exists; no title means no picture.
    const auto title = m_lookup(kind, id, sub);
    if (!title)
        return false;

    QByteArray made;
    // Painting runs on the main thread while this thread waits. The cache lock is not held
    // meanwhile, so other lookups go on. This returns false when the loop has stopped.
    if (!m_main.call([&] { made = render(kind, id, sub, QString::fromStdString(*title)); }))
        return false;
    bytes.assign(made.constData(), size_t(made.size()));
    // Two threads that miss the cache for the same name both paint it, and the later store
    // replaces the earlier one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cache[name] = bytes;
    return true;
}
