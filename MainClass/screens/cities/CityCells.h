#pragma once
// The rows of the two city pickers. Each is a plain row whose only behaviour is its outlets
// (named as the members, found by objectName) and the turn of its arrow. The province name and the header text sit in
// read-only text fields, so the expanded row keeps its name when the buttons and labels laid on
// it are cleared away.
//
// Current-city panel: CityHeadTableViewCell (section header), ProvincesTableViewCell (province
// and GPS rows), CitysListTableViewCell (expanded province), CityListWaitCell (expanded province
// while its cities load).
// Card-city picker: CitysHeadTableViewCell, ProviceTableViewCell, CitysTableViewCell,
// CitysWatiTableViewCell, in the same roles.
#include <QString>
#include <QWidget>

class ActivityIndicatorView;
class QLineEdit;
class QPushButton;

class CityCell : public QWidget
{
    Q_OBJECT
public:
    // What the row is, as the pickers' table knows it.
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    void setBackgroundColor(const QColor &color);

protected:
    CityCell(const QString &className, const QString &reuseIdentifier, QWidget *parent);
    QLineEdit *makeTextField(const QString &objectName);
    QPushButton *makeExpandButton();
    ActivityIndicatorView *makeWait();

private:
    QString m_reuseIdentifier;
};

// A header: its text field headCellView.
class CityHeaderCell : public CityCell
{
    Q_OBJECT
public:
    QLineEdit *headCellView = nullptr;

protected:
    CityHeaderCell(const QString &className, QWidget *parent);
};

// A province row: provinceLabel, and the outlets its kind has.
class CityRowCell : public CityCell
{
    Q_OBJECT
public:
    QLineEdit *provinceLabel = nullptr;
    QPushButton *expandButton = nullptr;        // null where the kind has none
    ActivityIndicatorView *expandWait = nullptr; // null where the kind has none

    // The arrow points up on the expanded row (a tap folds it), down on the others.
    void showExpanded(bool expanded);

protected:
    CityRowCell(const QString &className, const QString &reuseIdentifier, bool withExpand, bool withWait, QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;
};

class CityHeadTableViewCell : public CityHeaderCell
{
    Q_OBJECT
public:
    explicit CityHeadTableViewCell(QWidget *parent = nullptr);
};

class ProvincesTableViewCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit ProvincesTableViewCell(QWidget *parent = nullptr);
};

class CitysListTableViewCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit CitysListTableViewCell(QWidget *parent = nullptr);
};

class CityListWaitCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit CityListWaitCell(QWidget *parent = nullptr);
};

class CitysHeadTableViewCell : public CityHeaderCell
{
    Q_OBJECT
public:
    explicit CitysHeadTableViewCell(QWidget *parent = nullptr);
};

class ProviceTableViewCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit ProviceTableViewCell(QWidget *parent = nullptr);
};

class CitysTableViewCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit CitysTableViewCell(QWidget *parent = nullptr);
};

class CitysWatiTableViewCell : public CityRowCell
{
    Q_OBJECT
public:
    explicit CitysWatiTableViewCell(QWidget *parent = nullptr);
};
