{ Reads the records of pascal.layout from the file named by its first
  argument and prints each as one line of its values. }
program PascalRead;

type
  TItem = packed record
    Id: LongInt;
    Qty: SmallInt;
    Stock: Word;
    Flag: Byte;
    Price: Double;
    Rate: Single;
    Name: string[15];
    Code: array[1..4] of Char;
  end;

var
  Items: file of TItem;
  Item: TItem;

begin
  Assign(Items, ParamStr(1));
  Reset(Items);
  while not Eof(Items) do
  begin
    Read(Items, Item);
    WriteLn(Item.Id, ' ', Item.Qty, ' ', Item.Stock, ' ', Item.Flag, ' ',
            Item.Price:0:2, ' ', Item.Rate:0:3, ' [', Item.Name, '] [',
            Item.Code, ']');
  end;
  Close(Items);
end.
