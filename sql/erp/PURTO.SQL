CREATE TABLE [dbo].[PURTO] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TO001] [char](4) NOT NULL,
	[TO002] [char](11) NOT NULL,
	[TO003] [char](8) NULL,
	[TO004] [varchar](40) NULL,
	CONSTRAINT [PK_PURTO] PRIMARY KEY CLUSTERED ([TO001], [TO002]) ON [PRIMARY]
) ON [PRIMARY]
GO
