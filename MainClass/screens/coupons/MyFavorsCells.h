#pragma once
// The rows of the coupon wallet: the collapsed row (name, value, last day) and the two expanded
// rows, which add where and when an unspent coupon applies, or where, on what and when a used one
// was spent. The expanded rows are built from a row's dictionary and keep the height of what they
// show below the top line in cellHeight.
#include <QVariantMap>
#include <QWidget>

class QLabel;

class MyFavorsColl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 50;
    explicit MyFavorsColl(QWidget *parent = nullptr);
    QLabel *name = nullptr;
    QLabel *price = nullptr;
    QLabel *deadline = nullptr;
};

class UnusedCell : public QWidget
{
    Q_OBJECT
public:
    explicit UnusedCell(const QVariantMap &dict, QWidget *parent = nullptr);
    int cellHeight = 0;
};

class UsedExpendCell : public QWidget
{
    Q_OBJECT
public:
    explicit UsedExpendCell(const QVariantMap &dict, QWidget *parent = nullptr);
    int cellHeight = 0;
};
