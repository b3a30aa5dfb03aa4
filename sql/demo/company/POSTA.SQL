/* 收銀單 of today with e-invoices of the store's range: a consumer's bill with a mobile carrier and a
   business buyer's bill printed on paper, not uploaded yet (C0401 from cashier bills, TAXPB80); a consumer's
   bill whose uploaded invoice was voided at 16:00 (C0501, TAXPB106; C0701, TAXPB107); all rung up by the cashier
   ADMIN (ADMMF) */
INSERT INTO POSTA (STORENO,POSNO,POSID,CLERKNO,DATE1,TIME1,TAXNO,INVKIND,CANCEL,CNO,CONO,PRICE,TOTAL,TAX,TAXTOTAL,PAYED,PAYBILL,PRICE_D,RET_NEW,
                   TG251,TG252,TG253,TG254,TG255,TG256,TG257,TG258,TG259,TG260,TG261,TG262,TG263,TG264,TG265,TG266,TG267,TG269,TG272,
                   COMPANY,CREATOR,CREATE_DATE,FLAG)
VALUES ('S001','0001','01','ADMIN','{TODAY}','0930','AC00000000','4','N','','',525,525,25,525,525,0,0,'N',
        '09:30:00','0','','3J0002','/ABC1234','/ABC1234','N','2468','N','','','','N','N','87654322','','','','',
        'DEMO','ADMIN','{TODAY}',1),
       ('S001','0002','01','ADMIN','{TODAY}','1015','AC00000001','4','N','','22222224',1050,1050,50,1050,1050,0,0,'N',
        '10:15:00','0','','','','','Y','1357','N','','','','N','N','87654322','','','','',
        'DEMO','ADMIN','{TODAY}',1),
       ('S001','0003','01','ADMIN','{TODAY}','1130','AC00000002','4','Y','','',100,100,5,100,100,0,0,'N',
        '11:30:00','0','','','','','Y','8642','Y','{TODAY}','16:00:00','開立錯誤','Y','N','87654322','','','','',
        'DEMO','ADMIN','{TODAY}',1)
GO
