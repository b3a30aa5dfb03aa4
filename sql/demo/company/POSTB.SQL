/* The lines of the cashier bills; with no promotion a line's price and total after discounts (DISCOUNT,
   DISTOTAL) are its own; taxed as a line rung up is (TB202 "1"), the tax within its total (TAX) in cents */
INSERT INTO POSTB (STORENO,POSNO,ITEM,INVMB001,QTY,PRICE,TOTAL,DISCOUNT,DISTOTAL,TB202,TAX,COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('S001','0001','0001','A003',1,525,525,525,525,'1',25,'DEMO','ADMIN','{TODAY}',1),
       ('S001','0002','0001','A002',2,250,500,250,500,'1',23.81,'DEMO','ADMIN','{TODAY}',1),
       ('S001','0002','0002','A003',1,550,550,550,550,'1',26.19,'DEMO','ADMIN','{TODAY}',1),
       ('S001','0003','0001','A001',1,100,100,100,100,'1',4.76,'DEMO','ADMIN','{TODAY}',1)
GO
