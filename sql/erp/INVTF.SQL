CREATE TABLE [dbo].[INVTF] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TF001] [char](4) NOT NULL,
	[TF002] [char](11) NOT NULL,
	[TF003] [char](8) NULL,
	[TF004] [varchar](10) NULL,
	[TF010] [varchar](10) NULL,
	[TF012] [varchar](6) NULL,
	[TF020] [char](1) NULL DEFAULT ('N'),
	[TF024] [char](8) NULL,
	[TF025] [varchar](10) NULL,
	[TF026] [varchar](20) NULL,
	[TF029] [varchar](20) NULL,
	CONSTRAINT [PK_INVTF] PRIMARY KEY CLUSTERED ([TF001], [TF002]) ON [PRIMARY]
) ON [PRIMARY]
GO
