CREATE TABLE [dbo].[STKMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [varchar](40) NOT NULL,
	[MA005] [char](4) NULL,
	[MA008] [numeric](20, 6) NULL,
	[MA009] [numeric](20, 6) NULL,
	[MA010] [char](4) NULL,
	[MA011] [numeric](20, 6) NULL,
	[MA012] [numeric](20, 6) NULL,
	CONSTRAINT [PK_STKMA] PRIMARY KEY CLUSTERED ([MA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
