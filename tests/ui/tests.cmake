salon_test(ui)
