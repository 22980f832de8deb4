#pragma once

#include <QWidget>

namespace pemmo {

// One need of the pet as a named bar from 0 to 1; its accessible name reads
// "Happy 62 percent".
class NeedBar : public QWidget {
    Q_OBJECT
public:
    explicit NeedBar(QString name, QWidget* parent = nullptr);

    void setValue(double value);
    [[nodiscard]] double value() const { return m_value; }
    [[nodiscard]] const QString& name() const { return m_name; }

    QSize sizeHint() const override { return { 110, 34 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_value = 0.0;
};

}
