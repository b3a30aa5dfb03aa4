CREATE TABLE [dbo].[WSCMA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[MA001] [varchar](10) NOT NULL,
	[MA002] [nvarchar](30) NULL,
	[MA034] [char](1) NULL DEFAULT ('N'),
	CONSTRAINT [PK_WSCMA] PRIMARY KEY CLUSTERED ([MA001]) ON [PRIMARY]
) ON [PRIMARY]
GO
