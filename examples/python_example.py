import q9dos

with q9dos.open("examples/customers.dat", "examples/customers.layout") as customers:
    for customer in customers:                 # dicts of int, Decimal, str, ...
        if customer["BALANCE"] > 24950:
            print(customer["ID"], customer["NAME.LAST"], customer["BALANCE"])
    print(customers.get(151)["NAME.FIRST"])    # the record at byte 151

frame = q9dos.read_dataframe("examples/customers.dat", "examples/customers.layout")
print(len(frame), "customers,", round(frame["BALANCE"].sum(), 2), "open")
print(frame.groupby("ADDRESS.COUNTRY")["BALANCE"].sum().nlargest(2).round(2))
